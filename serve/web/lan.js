// What the app shows of `matchup serve --lan`: the QR code a phone scans to open its page, the
// same code the terminal printed, and the address under it with a copy button; nothing without
// --lan. The code comes from the server, drawn by its QR library; a build without one sends
// only the address, which is then shown large enough to type.

/// What the panel says for /api/lan's answer: null to show nothing.
export function lanPanel(answer) {
  if (!answer || !answer.address) return null;
  return {
    address: answer.address,
    svg: answer.svg,
    note: answer.svg ? 'スマートフォンのカメラでQRコードを読むと、記録用のページが開きます (同じネットワークから)'
      : 'このアドレスをスマートフォンで開いて下さい (QRコードの表示には ' + answer.missing + ' が要ります)',
  };
}

export async function start(doc, where, platform = globalThis) {
  const holder = doc.getElementById('lan');
  if (!holder) return;
  const token = new URLSearchParams(where.hash.slice(1)).get('token') ||
      new URLSearchParams(where.search).get('token') || '';
  const headers = token ? { 'X-Matchup-Token': token } : {};
  const response = await platform.fetch('/api/lan', { headers });
  if (!response.ok) return;
  const panel = lanPanel(await response.json());
  if (!panel) return;
  const title = doc.createElement('h2');
  title.textContent = 'スマートフォンで記録';
  holder.append(title);
  if (panel.svg) {
    const image = new platform.DOMParser().parseFromString(panel.svg, 'image/svg+xml').documentElement;
    image.setAttribute('id', 'lan-code');
    image.setAttribute('role', 'img');
    image.setAttribute('aria-label', panel.address);
    holder.append(doc.importNode(image, true));
  }
  const address = doc.createElement('div');
  address.id = 'lan-address';
  address.className = panel.svg ? '' : 'large';
  address.textContent = panel.address;
  const copy = doc.createElement('button');
  copy.type = 'button';
  copy.textContent = 'アドレスをコピー';
  copy.addEventListener('click', async () => {
    try {
      await platform.navigator.clipboard.writeText(panel.address);
      copy.textContent = 'コピーしました';
    } catch {
      // No clipboard here: the address selected, for the keyboard's copy.
      doc.getSelection().selectAllChildren(address);
    }
  });
  const note = doc.createElement('p');
  note.textContent = panel.note;
  holder.append(address, copy, note);
  holder.hidden = false;
}

if (typeof document !== 'undefined') start(document, location);

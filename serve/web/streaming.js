// The app's streaming panel ("配信用"): the overlay's address for the figures chosen in the app,
// each layout previewed live in a frame of the size its browser source would have, a copy button
// for each, and the text files' folder with what each file holds.
//
// Each preview follows the server's events on a connection of its own, and a browser keeps only
// a few connections open to one server: the previews are there only while the panel is open, so
// that the app alone, or in a second tab, never waits for a connection the previews hold.
//
// As in app.js, the logic is in functions of their own (streaming_test.mjs); startStreaming()
// ties them to the page.

/// Each layout with the browser source's size it is made for.
export const OVERLAY_LAYOUTS = [
  { layout: 'line', width: 800, height: 80 },
  { layout: 'card', width: 400, height: 160 },
  { layout: 'form', width: 400, height: 60 },
];

/// The overlay's window for the span chosen in the app: all, the session or the latest N (at
/// least one); a span of another name goes as it is named.
export function overlayWindow(span, count) {
  if (span === 'last') return 'last:' + Math.max(1, parseInt(count, 10) || 1);
  return span;
}

/// The overlay's address on `origin` for the figures chosen and one layout. The overlay needs
/// no secret, so none goes in it: an address to paste into a streaming program's settings.
export function overlayAddress(origin, { own, opponent, window }, layout) {
  const params = new URLSearchParams({ own });
  if (opponent) params.set('opponent', opponent);
  params.set('window', window);
  if (layout !== 'line') params.set('layout', layout);
  return origin + '/overlay?' + params.toString();
}

/// Copies `text`: by the clipboard where the browser offers it, else by selecting `field`
/// (which shows it) and the browser's copy command. Resolves true once copied.
export async function copyText(text, field, platform = globalThis) {
  try {
    await platform.navigator.clipboard.writeText(text);
    return true;
  } catch (error) {
    field.select();
    return platform.document.execCommand('copy');
  }
}

/// Ties the panel to the page `doc`: the app's own choice of character and span, and the panel's
/// opponent. update() shows the addresses for the choice as it now stands.
export function startStreaming(doc, words, platform = globalThis) {
  const $ = id => doc.getElementById(id);
  const none = doc.createElement('option');
  none.value = '';
  none.textContent = '-';
  $('overlay-opponent').append(none);
  for (const { letter, name } of words.characters) {
    const o = doc.createElement('option'); o.value = letter; o.textContent = name;
    $('overlay-opponent').append(o);
  }

  const rows = OVERLAY_LAYOUTS.map(({ layout, width, height }) => {
    const row = doc.createElement('div');
    row.className = 'overlay-layout';
    const head = doc.createElement('div');
    head.className = 'row';
    const name = doc.createElement('b');
    name.textContent = 'layout=' + layout;
    const size = doc.createElement('span');
    size.textContent = width + '×' + height;
    const field = doc.createElement('input');
    field.readOnly = true;
    field.className = 'overlay-address';
    field.dataset.layout = layout;
    const copy = doc.createElement('button');
    copy.type = 'button';
    copy.textContent = 'コピー';
    copy.dataset.copy = layout;
    copy.addEventListener('click', async () => {
      const copied = await copyText(field.value, field, platform).catch(() => false);
      copy.textContent = copied ? 'コピーしました' : 'コピーできませんでした';
      platform.setTimeout(() => { copy.textContent = 'コピー'; }, 2000);
    });
    head.append(name, size, field, copy);
    const preview = doc.createElement('div');
    row.append(head, preview);
    $('overlays').append(row);
    return { layout, width, height, field, preview };
  });

  // A frame for the address, made anew for a new one; none while the panel is closed.
  function showPreview(row, address) {
    const shown = row.preview.firstChild;
    if (!$('streaming').open) {
      if (shown) shown.remove();
      return;
    }
    if (shown && shown.dataset.address === address) return;
    const frame = doc.createElement('iframe');
    frame.className = 'overlay-preview';
    frame.title = 'layout=' + row.layout;
    frame.dataset.address = address;
    frame.style.width = row.width + 'px';
    frame.style.height = row.height + 'px';
    frame.src = address;
    row.preview.replaceChildren(frame);
  }

  function update() {
    const chosen = {
      own: $('selection').value,
      opponent: $('overlay-opponent').value,
      window: overlayWindow($('span').value, $('count').value),
    };
    for (const row of rows) {
      const address = overlayAddress(platform.location.origin, chosen, row.layout);
      row.field.value = address;
      showPreview(row, address);
    }
  }
  for (const id of ['span', 'count', 'selection', 'overlay-opponent']) $(id).addEventListener('change', update);
  $('streaming').addEventListener('toggle', update);
  update();
  showFiles(doc, platform).catch(error => { $('files-folder').textContent = String(error); });
  return { update };
}

async function showFiles(doc, platform) {
  const $ = id => doc.getElementById(id);
  const answer = await (await platform.fetch('/api/files')).json();
  $('files-folder').textContent = answer.folder ?? '';
  $('files-none').hidden = answer.folder !== null;
  $('files-some').hidden = answer.folder === null;
  for (const file of answer.files) {
    const tr = doc.createElement('tr');
    for (const value of [file.name, file.holds, file.text.trimEnd()]) {
      const td = doc.createElement('td'); td.textContent = value; tr.append(td);
    }
    $('files').append(tr);
  }
}

// The rival's field and the note of the pairing chosen, beside the app's recording steps. The
// field offers the names recorded before (/api/rivals, the most recent first) and goes out with
// each record; the note of the own character and opponent chosen is shown as soon as the pair is
// (/api/note), with the note for that opponent whatever own under it, and is saved by a press of
// its own (/api/note/set), which carries its own Idempotency-Key as a record does.
//
// The logic is in functions of their own, tested without a browser (rival_note_test.mjs);
// attachRivalNote() ties them to the page.

/// The record's body with the rival's name, trimmed as the server keeps it; none when empty.
export function withRival(match, typed) {
  const name = (typed || '').trim();
  return name ? { ...match, vs: name } : match;
}

/// The names for the field to offer: the server's, without the one typed already.
export function offeredNames(answer, typed) {
  const names = Array.isArray(answer && answer.rivals) ? answer.rivals : [];
  return names.filter(n => n !== (typed || '').trim());
}

/// Which pairing the note shows for the recorder's state: {own, opponent} once both are chosen,
/// else null (no note to show).
export function notePairing(state) {
  return state.own && state.opponent ? { own: state.own, opponent: state.opponent } : null;
}

/// The query of a pairing's note.
export function noteQuery(pairing) {
  return '/api/note?own=' + encodeURIComponent(pairing.own) + '&opponent=' + encodeURIComponent(pairing.opponent);
}

/// What the panel shows of the server's answer: the note to edit, and the note for whatever own
/// (null when there is none).
export function noteShown(answer) {
  return { text: answer.note || '', any: answer.any || null };
}

/// The body that saves `text` as the pairing's note; an empty text takes the note away.
export function noteBody(pairing, text) {
  return { own: pairing.own, opponent: pairing.opponent, text };
}

/// Ties the field and the panel to `doc`: `post(path, body, key)` as the app sends a press,
/// `say(text, error)` for the message line, `names` the roster's {letter, name}.
export function attachRivalNote(doc, { platform, post, say, names, newKey }) {
  const $ = id => doc.getElementById(id);
  let shown = null;  // the pairing the panel shows, as "own:opponent"
  let asked = 0;     // the latest request for a note: an older answer arriving later is dropped

  async function refreshNames() {
    try {
      const response = await platform.fetch('/api/rivals');
      if (!response.ok) return;
      const list = $('rival-names');
      list.textContent = '';
      for (const name of offeredNames(await response.json(), $('rival').value)) {
        const option = doc.createElement('option');
        option.value = name;
        list.append(option);
      }
    } catch (e) { /* the field still takes a name typed in full */ }
  }

  function nameOf(letter) {
    if (letter === '-') return null;
    const found = names.find(c => c.letter === letter);
    return found ? found.name : letter;
  }

  async function show(state) {
    const pairing = notePairing(state);
    const key = pairing ? pairing.own + ':' + pairing.opponent : null;
    if (key === shown) return;
    shown = key;
    $('note').hidden = !pairing;
    if (!pairing) return;
    $('note-pairing').textContent = nameOf(pairing.own) + ' 対 ' + nameOf(pairing.opponent);
    const mine = ++asked;
    $('note-text').value = '';
    $('note-any').textContent = '';
    $('note-save').disabled = true;
    const response = await platform.fetch(noteQuery(pairing));
    const answer = await response.json();
    if (mine !== asked) return;
    if (!response.ok) { say(answer.error, true); return; }
    const { text, any } = noteShown(answer);
    $('note-text').value = text;
    $('note-any').textContent = any ? 'どの自キャラでも: ' + any : '';
    $('note-save').disabled = false;
  }

  async function save() {
    if (!shown) return;
    const [own, opponent] = shown.split(':');
    $('note-save').disabled = true;
    const { ok, answer } = await post('/api/note/set', noteBody({ own, opponent }, $('note-text').value), newKey());
    $('note-save').disabled = false;
    if (!ok) { say(answer.error || 'メモを保存できませんでした', true); return; }
    if (shown === own + ':' + opponent) $('note-text').value = noteShown(answer).text;
    say(answer.note ? 'メモを保存しました' : 'メモを消しました');
  }

  $('note-save').addEventListener('click', save);
  $('rival').addEventListener('focus', refreshNames);
  refreshNames();
  return { show, refreshNames, rival: () => $('rival').value };
}

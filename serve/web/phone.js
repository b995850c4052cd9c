// The page a phone opens under `matchup serve --lan`: made for a thumb, to record the match just
// played without leaving the game. The pairing last used is kept on the phone, so that the next
// match against the same opponent is one tap ("same again": win or loss); the latest matches are
// listed, the newest with undo; the session's wins and losses stand on top. The secret is in a
// cookie the server set when the QR code's address was opened: this page never sees it.
//
// The logic is in functions of their own, tested without a browser (phone_test.mjs); start()
// ties them to the page. Every figure is the server's: the session's report from the event
// stream, the latest matches from /api/recent after each event, the names from /api/words.

import { followEvents } from './events.js';
import { sendOnce } from './one_press.js';
import { pressKey } from './press_key.js';

const LETTERS = 'abcdefghijk';
const KEPT = 'matchup-pairing';

/// The pairing kept on this phone: {own, opponent}, each a letter or null.
export function keptPairing(storage) {
  let kept = null;
  try { kept = JSON.parse(storage.getItem(KEPT)); } catch { kept = null; }
  const letter = value => (typeof value === 'string' && value.length === 1 && LETTERS.includes(value) ? value : null);
  return { own: letter(kept?.own), opponent: letter(kept?.opponent) };
}

export function keepPairing(storage, { own, opponent }) {
  // A phone in private mode may refuse to keep it: the page works on, it forgets at reload.
  try { storage.setItem(KEPT, JSON.stringify({ own, opponent })); } catch { /* not kept */ }
}

/// The phone's recording: the pairing, which of its two is being chosen, and one record at a
/// time. A tap on win or loss while a record is on its way records nothing, so that a double
/// tap is one match; each record carries a key of its own (Idempotency-Key), by which the
/// server knows a request sent again. `send(match)` resolves with {ok, answer}.
export function createPhone({ send, render, newKey, storage }) {
  const state = { ...keptPairing(storage), choosing: null, busy: false };

  function choose(kind) {
    state.choosing = state.choosing === kind ? null : kind;
    render(state);
  }

  function pick(letter) {
    if (!state.choosing || !LETTERS.includes(letter)) return;
    state[state.choosing] = letter;
    // A first own character goes straight on to the opponent.
    state.choosing = state.choosing === 'own' && !state.opponent ? 'opponent' : null;
    keepPairing(storage, state);
    render(state);
  }

  /// Resolves with the server's {ok, answer}, or with null for a tap not taken.
  function record(outcome) {
    if (state.busy || !state.own || !state.opponent) return Promise.resolve(null);
    const match = { own: state.own, opponent: state.opponent, outcome, key: newKey() };
    state.choosing = null;
    return sendOnce(state, render, send, match);
  }

  return { state, choose, pick, record };
}

/// A letter's name, as /api/words gives it.
export function nameOf(letter, words) {
  return words.characters.find(c => c.letter === letter)?.name ?? '';
}

/// The latest matches as the list shows them, newest first: "12  霊夢 vs 魔理沙  勝ち"; only
/// the newest can be taken back, as undo takes back the log's last match.
export function recentRows(matches, words) {
  return matches.slice().reverse().map((m, i) => ({
    text: m.line + '  ' + nameOf(m.own, words) + ' vs ' + nameOf(m.opponent, words) + '  ' +
        (m.outcome === 'win' ? words.win : words.loss),
    outcome: m.outcome,
    undoable: i === 0,
  }));
}

/// The session's figures for the stream's report: the whole line for the own character (or all),
/// and the line against the opponent chosen; or why there are none.
export function sessionLines(report, opponentName, words) {
  if (report.error) return { total: report.error, against: '' };
  const t = report.total;
  const rate = r => (r === null ? '-' : r + '%');
  const total = t.wins + words.wins + ' ' + t.losses + words.losses + ' ' + rate(t.rate);
  const o = report.opponents.find(each => each.opponent === opponentName);
  const against = o ? 'vs ' + o.opponent + '  ' + o.wins + words.wins + ' ' + o.losses + words.losses : '';
  return { total, against };
}

/// The event stream's query for the session of the own character chosen, or of all.
export function sessionQuery(own) {
  return 'own=' + (own || 'all') + '&window=session';
}

/// Ties the logic to the page `doc`.
export async function start(doc, platform = globalThis) {
  const $ = id => doc.getElementById(id);
  const words = await (await platform.fetch('/api/words')).json();
  let events = null;
  let followed;  // the own character the stream follows; none yet
  let lastShown = null;
  let report = null;

  function say(text, error) {
    $('message').textContent = text;
    $('message').className = error ? 'error' : '';
  }

  async function call(path, options) {
    const response = await platform.fetch(path, options);
    let answer = {};
    try { answer = await response.json(); } catch (e) { answer = { error: String(e) }; }
    return { ok: response.ok, answer };
  }

  // The cookie goes with every request to this server; the key makes a press one change.
  const post = (path, body, key) => call(path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'Idempotency-Key': key },
    body: JSON.stringify(body),
  });

  function showSession() {
    if (!report) return;
    const lines = sessionLines(report, nameOf(phone.state.opponent, words), words);
    $('session').textContent = lines.total;
    $('against').textContent = lines.against;
  }

  function render(state) {
    $('own').lastChild.textContent = state.own ? nameOf(state.own, words) : '―';
    $('opponent').lastChild.textContent = state.opponent ? nameOf(state.opponent, words) : '―';
    $('own').classList.toggle('choosing', state.choosing === 'own');
    $('opponent').classList.toggle('choosing', state.choosing === 'opponent');
    $('picker').hidden = !state.choosing;
    for (const b of doc.querySelectorAll('[data-letter]')) {
      b.classList.toggle('chosen', b.dataset.letter === (state.choosing && state[state.choosing]));
    }
    const ready = state.own && state.opponent;
    for (const id of ['win', 'loss']) $(id).disabled = state.busy || !ready;
    $('outcomes').classList.toggle('busy', state.busy);
    $('outcomes').setAttribute('aria-busy', String(state.busy));
    if (state.busy) say('記録しています…');
    else if (!ready) say(state.own ? '相手を選んで下さい' : '自キャラを選んで下さい');
    if (state.own !== followed) follow();
    showSession();
  }

  const phone = createPhone({
    send: ({ key, ...match }) => post('/api/record', match, key),
    render,
    newKey: () => pressKey(platform.crypto),
    storage: platform.localStorage,
  });

  async function showRecent() {
    const { ok, answer } = await call('/api/recent');
    const list = $('recent');
    list.textContent = '';
    if (!ok) return;
    for (const row of recentRows(answer.matches, words)) {
      const li = doc.createElement('li');
      const text = doc.createElement('span');
      text.textContent = row.text;
      text.className = row.outcome;
      li.append(text);
      if (row.undoable) {
        const undo = doc.createElement('button');
        undo.type = 'button';
        undo.id = 'undo';
        undo.textContent = '取り消す';
        undo.addEventListener('click', askUndo);
        li.append(undo);
      }
      list.append(li);
    }
  }

  function follow() {
    followed = phone.state.own;
    if (events) events.close();
    events = followEvents('/api/events?' + sessionQuery(followed), {
      onReport: r => { report = r; showSession(); showRecent(); },
      onLive: live => { $('live').textContent = live ? '●' : '○'; },
    }, platform);
  }

  async function record(outcome) {
    const result = await phone.record(outcome);
    if (!result) return;
    const { ok, answer } = result;
    say(ok ? '記録しました (' + answer.number + '試合目)' : answer.error || '記録できませんでした', !ok);
  }

  async function askUndo() {
    const { ok, answer } = await call('/api/last');
    if (!ok) { say(answer.error, true); return; }
    lastShown = answer.line;
    $('confirm-line').textContent = answer.line;
    $('confirm').hidden = false;
  }

  async function undo() {
    $('confirm').hidden = true;
    const { ok, answer } = await post('/api/undo', { line: lastShown }, pressKey(platform.crypto));
    say(ok ? '取り消しました: ' + answer.line : answer.error, !ok);
  }

  for (const { letter, name } of words.characters) {
    const b = doc.createElement('button');
    b.type = 'button';
    b.dataset.letter = letter;
    b.textContent = name;
    b.addEventListener('click', () => phone.pick(letter));
    $('picker').append(b);
  }
  $('win').textContent = words.win;
  $('loss').textContent = words.loss;
  $('own').addEventListener('click', () => phone.choose('own'));
  $('opponent').addEventListener('click', () => phone.choose('opponent'));
  $('win').addEventListener('click', () => record('win'));
  $('loss').addEventListener('click', () => record('loss'));
  $('yes').addEventListener('click', undo);
  $('no').addEventListener('click', () => { $('confirm').hidden = true; say('取り消しませんでした'); });
  render(phone.state);
}

if (typeof document !== 'undefined') start(document);

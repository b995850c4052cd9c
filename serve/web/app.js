// The app's script. The page keeps no figures of its own: every figure is the server's report
// JSON, sent again on each change of the log, and the chart is `matchup html`'s page, reloaded
// then. The secret comes from the address the server printed and goes out only in the header of
// the changing requests.
//
// The logic (the recording steps, what a key asks for, the texts of the figures) is in functions
// of their own, tested without a browser (app_test.mjs); start() ties them to the page. The
// characters' names and the outcome's words are the server's (/api/words), as every other form
// of the figures says them.

import { followEvents } from './events.js';
import { sendOnce } from './one_press.js';
import { dateNotice, startSession } from './session.js';
import { pressKey } from './press_key.js';
import { startStreaming } from './streaming.js';
import { attachRivalNote, withRival } from './rival_note.js';

const LETTERS = 'abcdefghijk';

/// What pressing `key` asks for while the app is at `step`: {own}, {opponent}, {outcome},
/// {back}, or null for a key the app does not take.
export function keyAction(key, step) {
  const k = key.toLowerCase();
  if (k === 'escape') return { back: true };
  if (k.length === 1 && LETTERS.includes(k)) return step === 'own' ? { own: k } : { opponent: k };
  if (k === 'w') return { outcome: 'win' };
  if (k === 'l') return { outcome: 'loss' };
  return null;
}

/// The three steps of recording a match: own character, opponent, outcome. After a record the
/// pairing stays chosen, so that the next match against the same opponent is one key (w or l)
/// pressed without looking; choosing another opponent, or Esc, changes it. A record leaves the
/// outcome closed until the answer is in, so that a double click or a key pressed twice within
/// the round trip records one match; each record carries a key of its own (sent as
/// Idempotency-Key), by which the server knows a request it has already taken. The characters
/// stay open meanwhile, so the next match can be chosen while the last is stored.
///
/// `send(match)` resolves with {ok, answer}; `render(state)` shows the state after every change.
export function createRecorder({ send, render, newKey }) {
  const state = { own: null, opponent: null, step: 'own', busy: false };

  function chooseOwn(letter) {
    state.own = letter;
    state.opponent = null;
    state.step = 'opponent';
    render(state);
  }

  function chooseOpponent(letter) {
    if (!state.own) return;
    state.opponent = letter;
    state.step = 'outcome';
    render(state);
  }

  function back() {
    state.step = 'own';
    state.opponent = null;
    render(state);
  }

  /// Resolves with the server's {ok, answer}, or with null for a press not taken.
  function record(outcome) {
    if (state.step !== 'outcome') return Promise.resolve(null);
    const match = { own: state.own, opponent: state.opponent, outcome, key: newKey() };
    return sendOnce(state, render, send, match);
  }

  return { state, chooseOwn, chooseOpponent, back, record };
}

export function rateText(rate) {
  return rate === null ? '-' : rate + '%';
}

/// The line above the table: whose figures, wins, losses, rate and the current run; or, where
/// the log cannot be read or is refused, why, never figures of nothing.
/// `words` as /api/words sends them.
export function summaryText(report, words) {
  if (report.error) return report.error;
  const t = report.total;
  let text = (report.own === 'all' ? words.all : report.own) + '  ' + t.wins + words.wins + ' ' + t.losses + words.losses + ' ' + rateText(t.rate);
  const c = report.streaks.current;
  if (c) text += '  ' + c.length + (c.outcome === 'win' ? words.win_run : words.loss_run) + '中';
  return text;
}

/// One row an opponent: the cells' texts and the bar's width in percent, null where the two
/// never met.
export function opponentRows(report) {
  return report.opponents.map(o => ({
    cells: [o.opponent, String(o.wins), String(o.losses), rateText(o.rate)],
    bar: o.rate === null ? null : parseFloat(o.rate),
  }));
}

/// The event stream's query for the span chosen: all matches, this session, today, or the latest
/// N.
export function windowQuery(span, own, count) {
  if (span === 'session' || span === 'today') return 'own=' + own + '&window=' + span;
  if (span === 'last') return 'own=' + own + '&last=' + Math.max(0, parseInt(count, 10) || 0);
  return 'own=' + own;
}

/// The figures page for the lines the report covers: the same window chosen by date, or the
/// latest lines.
export function figuresPage(report, own) {
  if (report.chosen) return '/page?own=' + own + '&window=' + report.chosen.window;
  return '/page?own=' + own + (report.last === null ? '' : '&last=' + report.last);
}

/// Ties the logic to the page `doc`, as loaded from `where` (its address holds the secret).
export async function start(doc, where, platform = globalThis) {
  const $ = id => doc.getElementById(id);
  const words = await (await platform.fetch('/api/words')).json();
  // Behind the '#' when the browser came through the launch code of --open, else in the address.
  const token = new URLSearchParams(where.hash.slice(1)).get('token') ||
      new URLSearchParams(where.search).get('token') || '';
  let events = null;
  let streaming = null;
  let session = null;  // the session's line and mark (session.js)
  let lastShown = null;

  function say(text, error) {
    $('message').textContent = text;
    $('message').className = error ? 'error' : '';
  }

  // A change made by a press carries the press's own key, so that the server makes it once.
  async function post(path, body, key) {
    const headers = { 'Content-Type': 'application/json', 'X-Matchup-Token': token };
    if (key) headers['Idempotency-Key'] = key;
    const response = await platform.fetch(path, { method: 'POST', headers, body: JSON.stringify(body) });
    let answer = {};
    try { answer = await response.json(); } catch (e) { answer = { error: String(e) }; }
    return { ok: response.ok, answer };
  }

  function render(state) {
    for (const b of doc.querySelectorAll('[data-own]')) b.classList.toggle('chosen', b.dataset.own === state.own);
    for (const b of doc.querySelectorAll('[data-opponent]')) b.classList.toggle('chosen', b.dataset.opponent === state.opponent);
    for (const step of ['own', 'opponent', 'outcome']) $('step-' + step).classList.toggle('current', state.step === step);
    $('step-outcome').classList.toggle('busy', state.busy);
    $('step-outcome').setAttribute('aria-busy', String(state.busy));
    for (const id of ['win', 'loss', 'undo']) $(id).disabled = state.busy;
    if (state.busy) say('記録しています…');
    if (rivalNote) rivalNote.show(state);
  }

  let rivalNote = null;
  const recorder = createRecorder({
    send: ({ key, ...match }) => post('/api/record', withRival(match, rivalNote && rivalNote.rival()), key),
    render,
    newKey: () => pressKey(platform.crypto),
  });

  async function record(outcome) {
    const result = await recorder.record(outcome);
    if (!result) return;
    const { ok, answer } = result;
    if (!ok) { say(answer.error || '記録できませんでした', true); return; }
    $('stored').textContent = answer.line;
    const notice = dateNotice(answer);
    say('記録しました (' + answer.number + '試合目)' + (notice ? '\n' + notice : ''), notice !== null);
    rivalNote.refreshNames();
  }

  function showReport(report) {
    if (session) session.refresh();
    $('summary').textContent = summaryText(report, words);
    if (report.error) return;
    const rows = $('opponent-rows');
    rows.textContent = '';
    for (const row of opponentRows(report)) {
      const tr = doc.createElement('tr');
      for (const value of row.cells) {
        const td = doc.createElement('td'); td.textContent = value; tr.append(td);
      }
      // The wins' share in the page's blue over the losses' in its orange; no bar where the two
      // never met.
      const td = doc.createElement('td'); td.className = 'barcell';
      if (row.bar !== null) {
        const track = doc.createElement('div'); track.className = 'track';
        const bar = doc.createElement('div'); bar.className = 'bar';
        bar.style.width = row.bar + '%';
        track.append(bar); td.append(track);
      }
      tr.append(td); rows.append(tr);
    }
    $('page').src = figuresPage(report, $('selection').value);
  }

  function follow() {
    if (streaming) streaming.update();
    if (events) events.close();
    events = followEvents('/api/events?' + windowQuery($('span').value, $('selection').value, $('count').value), {
      onReport: showReport,
      onLive: live => { $('live').textContent = live ? '●' : '○'; },
    }, platform);
  }

  function buttons(holder, kind) {
    for (const { letter, name } of words.characters) {
      const b = doc.createElement('button');
      b.type = 'button';
      b.dataset[kind] = letter;
      const key = doc.createElement('kbd');
      key.textContent = letter;
      b.append(key, name);
      b.addEventListener('click', () => kind === 'own' ? chooseOwn(letter) : recorder.chooseOpponent(letter));
      holder.append(b);
    }
  }

  function chooseOwn(letter) {
    recorder.chooseOwn(letter);
    $('selection').value = letter;
    follow();
  }

  async function askUndo() {
    const response = await platform.fetch('/api/last');
    const answer = await response.json();
    if (!response.ok) { say(answer.error, true); return; }
    lastShown = answer.line;
    $('confirm-line').textContent = answer.line;
    $('confirm').classList.add('open');
  }

  async function undo() {
    $('confirm').classList.remove('open');
    const { ok, answer } = await post('/api/undo', { line: lastShown }, pressKey(platform.crypto));
    if (!ok) { say(answer.error, true); return; }
    $('stored').textContent = '';
    say('取り消しました: ' + answer.line);
  }

  buttons($('owns'), 'own');
  buttons($('opponents'), 'opponent');
  const all = doc.createElement('option'); all.value = 'all'; all.textContent = words.all;
  $('selection').append(all);
  for (const { letter, name } of words.characters) {
    const o = doc.createElement('option'); o.value = letter; o.textContent = name;
    $('selection').append(o);
  }
  $('win').append(words.win);
  $('loss').append(words.loss);
  $('wins-head').textContent = words.wins;
  $('losses-head').textContent = words.losses;
  $('win').addEventListener('click', () => record('win'));
  $('loss').addEventListener('click', () => record('loss'));
  $('undo').addEventListener('click', askUndo);
  $('yes').addEventListener('click', undo);
  $('no').addEventListener('click', () => { $('confirm').classList.remove('open'); say('取り消しませんでした'); });
  session = startSession(doc, { post, say, words }, platform);
  for (const id of ['span', 'count', 'selection']) $(id).addEventListener('change', follow);
  doc.addEventListener('keydown', e => {
    if (['INPUT', 'SELECT', 'TEXTAREA'].includes(e.target.tagName) || e.ctrlKey || e.metaKey || e.altKey) return;
    const action = keyAction(e.key, recorder.state.step);
    if (!action) return;
    if (action.back) recorder.back();
    else if (action.own) chooseOwn(action.own);
    else if (action.opponent) recorder.chooseOpponent(action.opponent);
    else record(action.outcome);
  });
  rivalNote = attachRivalNote(doc, {
    platform, post, say, names: words.characters, newKey: () => pressKey(platform.crypto),
  });
  render(recorder.state);
  streaming = startStreaming(doc, words, platform);
  follow();
}

if (typeof document !== 'undefined') start(document, location);

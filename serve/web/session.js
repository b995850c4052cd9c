// The app's sessions and dates: the "new session" mark, which asks first and can be taken back,
// the current session's wins and losses, and the notice of a match stored without its date.
// The mark is kept by the server in the facts file beside the log, so a session outlives the
// server; the page keeps nothing but which mark it made last, to offer taking it back.
//
// As in app.js, the logic is in functions of their own (session_test.mjs), and startSession()
// ties them to the page.

/// The short notice for a record's answer whose date could not be kept beside the log; null
/// when it was kept (or the answer says nothing of it).
export function dateNotice(answer) {
  if (answer.date_kept !== false) return null;
  return answer.date_error + (answer.date_reason ? ' (' + answer.date_reason + ')' : '');
}

/// The line of the current session: its wins, losses and rate, and how many matches had no
/// date; where the log cannot be read, why. `words` as /api/words sends them.
export function sessionText(report, words) {
  if (report.error) return report.error;
  const t = report.total;
  let text = 'このセッション  ' + t.wins + words.wins + ' ' + t.losses + words.losses + ' ' +
      (t.rate === null ? '-' : t.rate + '%');
  const undated = report.chosen ? report.chosen.undated : 0;
  if (undated > 0) text += '  (日付のない試合 ' + undated + ' は含みません)';
  return text;
}

/// The steps of a mark: a press asks (`asking`), a yes sends it (`busy` until the answer), and
/// the mark made can be taken back once (`made`, the time the server wrote). Each request
/// carries a key of its own, so that the server makes it once however often it is sent.
///
/// `send(path, body, key)` resolves with {ok, answer}; `render(state)` shows every change.
export function createSessionMark({ send, render, newKey }) {
  const state = { asking: false, busy: false, made: null };

  function ask() {
    if (state.busy) return;
    state.asking = true;
    render(state);
  }

  function cancel() {
    state.asking = false;
    render(state);
  }

  async function request(path, body) {
    state.busy = true;
    render(state);
    let result;
    try {
      result = await send(path, body, newKey());
    } catch (error) {
      result = { ok: false, answer: { error: String(error) } };
    }
    state.busy = false;
    return result;
  }

  /// Resolves with the server's {ok, answer}, or null for a press not taken.
  async function confirm() {
    if (!state.asking || state.busy) return null;
    state.asking = false;
    const result = await request('/api/session', {});
    if (result.ok) state.made = result.answer.mark;
    render(state);
    return result;
  }

  /// Takes back the mark this page made, only while it is still the latest one.
  async function takeBack() {
    if (state.made === null || state.busy) return null;
    const result = await request('/api/session/undo', { mark: state.made });
    if (result.ok) state.made = null;
    render(state);
    return result;
  }

  return { state, ask, cancel, confirm, takeBack };
}

/// Ties the mark and the session's line to the page `doc`: `post` as app.js sends changes,
/// `say(text, error)` its message line. The line is asked for anew by refresh(), which the app
/// calls on every report its stream brings, that is after every change: a second stream would
/// hold a second of the few connections a browser keeps to one server.
export function startSession(doc, { post, say, words }, platform = globalThis) {
  const $ = id => doc.getElementById(id);
  const mark = createSessionMark({
    send: post,
    newKey: () => platform.crypto.randomUUID(),
    render: state => {
      $('session-confirm').classList.toggle('open', state.asking);
      $('session').disabled = state.busy;
      $('session-undo').hidden = state.made === null;
      $('session-undo').disabled = state.busy;
    },
  });
  $('session').addEventListener('click', mark.ask);
  $('session-no').addEventListener('click', mark.cancel);
  $('session-yes').addEventListener('click', async () => {
    const result = await mark.confirm();
    if (!result) return;
    say(result.ok ? '新しいセッションを始めました' : result.answer.error, !result.ok);
    refresh();
  });
  $('session-undo').addEventListener('click', async () => {
    const result = await mark.takeBack();
    if (!result) return;
    say(result.ok ? 'セッションの区切りを取り消しました' : result.answer.error, !result.ok);
    refresh();
  });
  // Only the latest answer is shown: one asked for earlier may come back later.
  let asked = 0;
  async function refresh() {
    const ask = ++asked;
    let report;
    try {
      report = await (await platform.fetch('/api/report?own=all&window=session')).json();
    } catch (error) {
      report = { error: String(error) };
    }
    if (ask === asked) $('session-summary').textContent = sessionText(report, words);
  }
  refresh();
  return { ...mark, refresh };
}

// The app's sessions and dates without a browser: the notice of a date not kept, the session's
// line, and the mark's steps (asked first, sent once, taken back only once it is made).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createSessionMark, dateNotice, sessionText } from './session.js';
import { WORDS } from './words_fixture.mjs';

test('a record stored without its date gets a short notice, one with its date none', () => {
  for (const [answer, notice] of [
    [{ line: '1', number: 1, date_kept: true }, null],
    [{ line: '1', number: 1 }, null],
    [{ line: '1', number: 1, date_kept: false, date_error: '日付は保存できませんでした' },
     '日付は保存できませんでした'],
    [{ line: '1', number: 1, date_kept: false, date_error: '日付は保存できませんでした',
       date_reason: 'No space left on device' },
     '日付は保存できませんでした (No space left on device)'],
  ]) {
    assert.equal(dateNotice(answer), notice, JSON.stringify(answer));
  }
});

test('the session\'s line says its record and the matches left out for want of a date', () => {
  const total = (wins, losses, rate) => ({ total: { wins, losses, rate } });
  for (const [report, text] of [
    [{ ...total(0, 0, null), chosen: { window: 'session', undated: 0 } }, 'このセッション  0勝 0敗 -'],
    [{ ...total(3, 1, '75.00'), chosen: { window: 'session', undated: 0 } },
     'このセッション  3勝 1敗 75.00%'],
    [{ ...total(1, 1, '50.00'), chosen: { window: 'session', undated: 4 } },
     'このセッション  1勝 1敗 50.00%  (日付のない試合 4 は含みません)'],
    [{ error: '日付を読めませんでした' }, '日付を読めませんでした'],
  ]) {
    assert.equal(sessionText(report, WORDS), text, JSON.stringify(report));
  }
});

// A mark whose requests the test answers, noting every state it was shown in.
function marker() {
  const sent = [];
  const shown = [];
  let keys = 0;
  const mark = createSessionMark({
    send: (path, body, key) => new Promise(resolve => sent.push({ path, body, key, resolve })),
    render: state => shown.push({ ...state }),
    newKey: () => 'key-' + ++keys,
  });
  return { mark, sent, shown };
}

test('a mark is asked for first, sent once however often it is confirmed, and taken back once', async () => {
  const { mark, sent, shown } = marker();
  assert.equal(await mark.confirm(), null, 'no mark without asking');
  mark.ask();
  assert.deepEqual(shown.at(-1), { asking: true, busy: false, made: null });
  mark.cancel();
  assert.equal(await mark.confirm(), null, 'a cancelled question sends nothing');
  assert.equal(sent.length, 0);

  mark.ask();
  const first = mark.confirm();
  const again = mark.confirm();  // a double click on the yes
  assert.equal(await again, null);
  assert.equal(sent.length, 1);
  assert.deepEqual(sent[0].path, '/api/session');
  assert.equal(await mark.takeBack(), null, 'nothing to take back while the mark is on its way');
  sent[0].resolve({ ok: true, answer: { mark: '2026-12-25T20:00:00+09:00' } });
  assert.equal((await first).ok, true);
  assert.deepEqual(shown.at(-1), { asking: false, busy: false, made: '2026-12-25T20:00:00+09:00' });
  assert.equal(sent.length, 1);

  const back = mark.takeBack();
  assert.equal(await mark.takeBack(), null, 'a second press while the first is out');
  assert.deepEqual(sent[1], { ...sent[1], path: '/api/session/undo',
                              body: { mark: '2026-12-25T20:00:00+09:00' }, key: 'key-2' });
  sent[1].resolve({ ok: true, answer: { mark: '2026-12-25T20:00:00+09:00' } });
  assert.equal((await back).ok, true);
  assert.equal(mark.state.made, null);
  assert.equal(await mark.takeBack(), null, 'nothing left to take back');
  assert.equal(sent.length, 2);
});

test('a mark refused stays unmade, and a take-back refused keeps the mark to try again', async () => {
  const { mark, sent } = marker();
  mark.ask();
  const refused = mark.confirm();
  sent[0].resolve({ ok: false, answer: { error: 'だめ' } });
  assert.equal((await refused).ok, false);
  assert.equal(mark.state.made, null);
  mark.ask();
  const made = mark.confirm();
  sent[1].resolve({ ok: true, answer: { mark: 'T' } });
  await made;
  const back = mark.takeBack();
  sent[2].resolve({ ok: false, answer: { error: 'もう違う' } });
  assert.equal((await back).ok, false);
  assert.equal(mark.state.made, 'T');
});

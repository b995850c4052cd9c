// The phone page's logic without a browser: the pairing kept on the phone and what is refused of
// it, one tap per match however fast the taps come, and the texts of the list and the session.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createPhone, keptPairing, recentRows, sessionLines, sessionQuery } from './phone.js';
import { pressKey } from './press_key.js';
import { answered } from './answered_fixture.mjs';
import { WORDS } from './words_fixture.mjs';

// localStorage as a browser has it; `refuses` as in a private window that keeps nothing.
function storage(initial = {}, refuses = false) {
  const kept = new Map(Object.entries(initial));
  return {
    kept,
    getItem: k => (kept.has(k) ? kept.get(k) : null),
    setItem: (k, v) => { if (refuses) throw new Error('QuotaExceededError'); kept.set(k, String(v)); },
  };
}

test('the pairing kept, and what is not a pairing', () => {
  for (const [stored, pairing] of [
    [undefined, { own: null, opponent: null }],
    ['{"own":"a","opponent":"k"}', { own: 'a', opponent: 'k' }],
    ['{"own":"a"}', { own: 'a', opponent: null }],
    ['{"own":"z","opponent":"ab"}', { own: null, opponent: null }],
    ['{"own":1,"opponent":null}', { own: null, opponent: null }],
    ['not json', { own: null, opponent: null }],
    ['null', { own: null, opponent: null }],
  ]) {
    assert.deepEqual(keptPairing(storage(stored === undefined ? {} : { 'matchup-pairing': stored })), pairing, stored);
  }
});

// A phone whose requests the test answers, noting every state it was shown in.
function phone(store = storage()) {
  const { sent, shown, hooks } = answered();
  return { p: createPhone({ ...hooks, storage: store }), sent, shown, store };
}

describe('recording from the phone', () => {
  test('a first own character goes on to the opponent; the pairing is kept for the next visit', () => {
    const { p, store } = phone();
    p.pick('a');  // nothing is being chosen: nothing
    assert.deepEqual(p.state, { own: null, opponent: null, choosing: null, busy: false });
    p.choose('own');
    p.pick('c');
    assert.equal(p.state.choosing, 'opponent');
    p.pick('d');
    assert.deepEqual(p.state, { own: 'c', opponent: 'd', choosing: null, busy: false });
    assert.deepEqual(keptPairing(store), { own: 'c', opponent: 'd' });
    // Another own character later keeps the opponent, and closes the choice.
    p.choose('own');
    p.pick('e');
    assert.deepEqual(p.state, { own: 'e', opponent: 'd', choosing: null, busy: false });
    assert.deepEqual(phone(store).p.state, { own: 'e', opponent: 'd', choosing: null, busy: false });
    // A second tap on the same button closes it again.
    p.choose('opponent');
    p.choose('opponent');
    assert.equal(p.state.choosing, null);
  });

  test('nothing is recorded without both characters', async () => {
    const { p, sent } = phone(storage({ 'matchup-pairing': '{"own":"a"}' }));
    assert.equal(await p.record('win'), null);
    assert.equal(sent.length, 0);
  });

  test('same again: every tap after an answer records the kept pairing, one match a tap', async () => {
    const { p, sent, shown } = phone(storage({ 'matchup-pairing': '{"own":"a","opponent":"b"}' }));
    const first = p.record('win');
    assert.deepEqual(shown.at(-1), { own: 'a', opponent: 'b', choosing: null, busy: true });
    // A double tap, or the other button, while the first is on its way: nothing.
    assert.equal(await p.record('win'), null);
    assert.equal(await p.record('loss'), null);
    sent[0].resolve({ ok: true, answer: { number: 1 } });
    assert.deepEqual(await first, { ok: true, answer: { number: 1 } });
    const second = p.record('loss');
    sent[1].reject(new TypeError('Failed to fetch'));
    assert.equal((await second).ok, false);
    // Refused or lost, the pairing stays for the tap that tries again.
    assert.deepEqual(p.state, { own: 'a', opponent: 'b', choosing: null, busy: false });
    assert.deepEqual(sent.map(s => s.match), [
      { own: 'a', opponent: 'b', outcome: 'win', key: 'key-1' },
      { own: 'a', opponent: 'b', outcome: 'loss', key: 'key-2' },
    ]);
  });

  test('a phone that keeps nothing still records', async () => {
    const { p, sent } = phone(storage({}, true));
    p.choose('own');
    p.pick('a');
    p.pick('b');
    const done = p.record('win');
    sent[0].resolve({ ok: true, answer: {} });
    assert.equal((await done).ok, true);
  });
});

test('the list, newest first, only the newest taken back; the session\'s lines', () => {
  assert.deepEqual(recentRows([
    { line: 7, own: 'a', opponent: 'b', outcome: 'win' },
    { line: 9, own: 'c', opponent: 'k', outcome: 'loss' },
  ], WORDS), [
    { text: '9  咲夜 vs 美鈴  負け', outcome: 'loss', undoable: true },
    { text: '7  霊夢 vs 魔理沙  勝ち', outcome: 'win', undoable: false },
  ]);
  assert.deepEqual(recentRows([], WORDS), []);
  const report = {
    total: { wins: 3, losses: 1, rate: '75.00' },
    opponents: [{ opponent: '魔理沙', wins: 2, losses: 1 }, { opponent: '咲夜', wins: 1, losses: 0 }],
  };
  assert.deepEqual(sessionLines(report, '魔理沙', WORDS), { total: '3勝 1敗 75.00%', against: 'vs 魔理沙  2勝 1敗' });
  assert.deepEqual(sessionLines({ ...report, total: { wins: 0, losses: 0, rate: null } }, '', WORDS),
                   { total: '0勝 0敗 -', against: '' });
  assert.deepEqual(sessionLines({ error: 'UTF-16 です' }, '魔理沙', WORDS), { total: 'UTF-16 です', against: '' });
  assert.equal(sessionQuery('c'), 'own=c&window=session');
  assert.equal(sessionQuery(null), 'own=all&window=session');
});

test('a press key is one the server takes, and new each time', () => {
  const keys = new Set(Array.from({ length: 50 }, () => pressKey(globalThis.crypto)));
  assert.equal(keys.size, 50);
  for (const key of keys) assert.match(key, /^[0-9a-f]{32}$/);
});

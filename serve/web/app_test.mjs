// The app's logic without a browser: what each key asks for, the steps of a record and the one
// match a press records however fast it is pressed again, and the texts of the figures.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createRecorder, figuresPage, keyAction, opponentRows, summaryText, windowQuery } from './app.js';
import { answered } from './answered_fixture.mjs';
import { WORDS } from './words_fixture.mjs';

test('each key asks for one thing at each step', () => {
  for (const [key, step, action] of [
    ['a', 'own', { own: 'a' }],
    ['K', 'own', { own: 'k' }],
    ['c', 'opponent', { opponent: 'c' }],
    ['c', 'outcome', { opponent: 'c' }],
    ['w', 'outcome', { outcome: 'win' }],
    ['L', 'opponent', { outcome: 'loss' }],
    ['Escape', 'outcome', { back: true }],
    ['m', 'own', null],
    ['Enter', 'outcome', null],
    ['ab', 'own', null],
  ]) {
    assert.deepEqual(keyAction(key, step), action, `${key} at ${step}`);
  }
});

// A recorder whose requests the test answers, noting every state it was shown in.
function recorder() {
  const { sent, shown, hooks } = answered();
  return { r: createRecorder(hooks), sent, shown };
}

describe('recording', () => {
  test('own, opponent, outcome; the pairing stays chosen for the next match', async () => {
    const { r, sent } = recorder();
    r.chooseOpponent('b');  // no own character yet: nothing
    assert.equal(r.state.step, 'own');
    r.chooseOwn('a');
    r.chooseOpponent('b');
    assert.deepEqual(r.state, { own: 'a', opponent: 'b', step: 'outcome', busy: false });
    const done = r.record('win');
    assert.deepEqual(sent.map(s => s.match), [{ own: 'a', opponent: 'b', outcome: 'win', key: 'key-1' }]);
    sent[0].resolve({ ok: true, answer: { line: '1', number: 1 } });
    assert.deepEqual(await done, { ok: true, answer: { line: '1', number: 1 } });
    assert.deepEqual(r.state, { own: 'a', opponent: 'b', step: 'outcome', busy: false });
    r.back();
    assert.deepEqual(r.state, { own: 'a', opponent: null, step: 'own', busy: false });
  });

  test('a second press while the first is in flight records nothing', async () => {
    for (const second of [
      ['the same outcome again (a double click)', r => r.record('win')],
      ['the other outcome', r => r.record('loss')],
      ['another opponent, then an outcome', r => { r.chooseOpponent('c'); return r.record('loss'); }],
    ]) {
      const { r, sent, shown } = recorder();
      r.chooseOwn('a');
      r.chooseOpponent('b');
      const first = r.record('win');
      // Busy from before the request went out.
      assert.deepEqual(shown.at(-1), { own: 'a', opponent: 'b', step: 'outcome', busy: true }, second[0]);
      assert.equal(await second[1](r), null, second[0]);
      assert.equal(sent.length, 1, second[0]);
      sent[0].resolve({ ok: true, answer: {} });
      await first;
      assert.equal(r.state.busy, false, second[0]);
    }
  });

  test('the next match against the same opponent is one press, with a key of its own', async () => {
    const { r, sent } = recorder();
    r.chooseOwn('a');
    r.chooseOpponent('b');
    const first = r.record('win');
    sent[0].resolve({ ok: true, answer: {} });
    await first;
    const second = r.record('loss');
    sent[1].resolve({ ok: true, answer: {} });
    await second;
    assert.deepEqual(sent.map(s => s.match), [
      { own: 'a', opponent: 'b', outcome: 'win', key: 'key-1' },
      { own: 'a', opponent: 'b', outcome: 'loss', key: 'key-2' },
    ]);
    // Another opponent is one key more, and stays chosen in its turn.
    r.chooseOpponent('c');
    const third = r.record('win');
    sent[2].resolve({ ok: true, answer: {} });
    await third;
    assert.deepEqual(r.state, { own: 'a', opponent: 'c', step: 'outcome', busy: false });
  });

  test('a record refused or lost leaves the same match one press away', async () => {
    for (const [what, answer] of [
      ['refused', s => s.resolve({ ok: false, answer: { error: 'busy' } })],
      ['lost on the way', s => s.reject(new TypeError('Failed to fetch'))],
    ]) {
      const { r, sent } = recorder();
      r.chooseOwn('a');
      r.chooseOpponent('b');
      const done = r.record('loss');
      answer(sent[0]);
      const result = await done;
      assert.equal(result.ok, false, what);
      assert.deepEqual(r.state, { own: 'a', opponent: 'b', step: 'outcome', busy: false }, what);
    }
    // Another opponent chosen meanwhile is kept.
    const { r, sent } = recorder();
    r.chooseOwn('a');
    r.chooseOpponent('b');
    const done = r.record('loss');
    r.chooseOpponent('d');
    sent[0].resolve({ ok: false, answer: { error: 'busy' } });
    await done;
    assert.deepEqual(r.state, { own: 'a', opponent: 'd', step: 'outcome', busy: false });
  });
});

// Part of a report as `matchup report --format json` gives it.
const REPORT = {
  own: '霊夢',
  last: null,
  total: { wins: 3, losses: 1, rate: '75.00' },
  streaks: { current: { outcome: 'loss', length: 1 } },
  opponents: [
    { opponent: '霊夢', wins: 0, losses: 0, rate: null },
    { opponent: '魔理沙', wins: 3, losses: 1, rate: '75.00' },
  ],
};

test('the figures\' texts', () => {
  assert.equal(summaryText(REPORT, WORDS), '霊夢  3勝 1敗 75.00%  1連敗中');
  assert.equal(summaryText({ ...REPORT, own: 'all', total: { wins: 0, losses: 0, rate: null },
                             streaks: { current: null } }, WORDS), '全キャラ  0勝 0敗 -');
  assert.equal(summaryText({ error: 'UTF-16 です' }, WORDS), 'UTF-16 です');
  assert.deepEqual(opponentRows(REPORT), [
    { cells: ['霊夢', '0', '0', '-'], bar: null },
    { cells: ['魔理沙', '3', '1', '75.00%'], bar: 75 },
  ]);
});

test('the span chosen, as the stream and the figures page take it', () => {
  for (const [span, count, query] of [
    ['all', '100', 'own=a'],
    ['session', '100', 'own=a&window=session'],
    ['today', '100', 'own=a&window=today'],
    ['last', '20', 'own=a&last=20'],
    ['last', '', 'own=a&last=0'],
    ['last', '-3', 'own=a&last=0'],
  ]) {
    assert.equal(windowQuery(span, 'a', count), query, `${span} ${count}`);
  }
  assert.equal(figuresPage(REPORT, 'a'), '/page?own=a');
  assert.equal(figuresPage({ ...REPORT, last: 7 }, 'all'), '/page?own=all&last=7');
  assert.equal(figuresPage({ ...REPORT, chosen: { window: 'today', undated: 0 } }, 'b'),
               '/page?own=b&window=today');
});

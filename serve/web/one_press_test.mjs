// One press, one record, as both pages send it: busy while on its way, nothing sent by a second
// press meanwhile, and a request lost on the way settled as a refusal with why.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sendOnce } from './one_press.js';

// A page whose requests the test answers, noting whether it was busy at each showing.
function page() {
  const state = { busy: false };
  const sent = [];
  const shown = [];
  const send = match => new Promise((resolve, reject) => sent.push({ match, resolve, reject }));
  const render = s => shown.push(s.busy);
  return { state, sent, shown, press: match => sendOnce(state, render, send, match) };
}

test('a press is shown busy until it settles, whatever the answer', async () => {
  for (const [what, answer, expected] of [
    ['taken', s => s.resolve({ ok: true, answer: { line: '1' } }), { ok: true, answer: { line: '1' } }],
    ['refused', s => s.resolve({ ok: false, answer: { error: 'busy' } }), { ok: false, answer: { error: 'busy' } }],
    ['lost on the way', s => s.reject(new TypeError('Failed to fetch')),
      { ok: false, answer: { error: 'TypeError: Failed to fetch' } }],
  ]) {
    const p = page();
    const done = p.press({ outcome: 'win' });
    assert.equal(p.state.busy, true, what);
    assert.deepEqual(p.sent.map(s => s.match), [{ outcome: 'win' }], what);
    answer(p.sent[0]);
    assert.deepEqual(await done, expected, what);
    assert.equal(p.state.busy, false, what);
    assert.deepEqual(p.shown, [true, false], what);
  }
});

test('a second press while the first is on its way sends nothing', async () => {
  const p = page();
  const first = p.press({ outcome: 'win' });
  assert.equal(await p.press({ outcome: 'loss' }), null);
  assert.equal(p.sent.length, 1);
  p.sent[0].resolve({ ok: true, answer: {} });
  await first;
  // Settled, the next press is sent.
  const next = p.press({ outcome: 'loss' });
  assert.equal(p.sent.length, 2);
  p.sent[1].resolve({ ok: true, answer: {} });
  assert.deepEqual(await next, { ok: true, answer: {} });
});

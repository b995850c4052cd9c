// The event stream as the pages follow it, with a stand-in for EventSource and the timers: a
// refused or lost stream is opened again after a pause that doubles, and only until closed.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { followEvents, retryDelay } from './events.js';

test('the pause doubles from half a second up to eight', () => {
  for (const [failures, ms] of [[1, 500], [2, 1000], [3, 2000], [4, 4000], [5, 8000], [12, 8000]]) {
    assert.equal(retryDelay(failures), ms, `after ${failures} failures`);
  }
});

// EventSource and setTimeout as the browser has them, driven by the test.
function platform() {
  const sources = [];
  const timers = new Map();
  let next = 1;
  return {
    sources,
    timers,
    EventSource: class {
      constructor(url) { this.url = url; this.closed = false; sources.push(this); }
      close() { this.closed = true; }
    },
    setTimeout(run, ms) { timers.set(next, { run, ms }); return next++; },
    clearTimeout(id) { timers.delete(id); },
    fire() {
      const [[id, timer]] = timers;
      timers.delete(id);
      timer.run();
      return timer.ms;
    },
  };
}

test('a stream refused or lost is opened again, sooner once one was open', () => {
  const p = platform();
  const reports = [];
  const live = [];
  followEvents('/api/events?own=a', { onReport: r => reports.push(r), onLive: l => live.push(l) }, p);
  assert.equal(p.sources.length, 1);
  assert.equal(p.sources[0].url, '/api/events?own=a');

  // Refused (a 503) twice before it opens: each closed, the pauses 0.5 s and 1 s.
  p.sources[0].onerror();
  assert.ok(p.sources[0].closed);
  assert.equal(p.fire(), 500);
  p.sources[1].onerror();
  assert.equal(p.fire(), 1000);
  assert.equal(p.sources.length, 3);

  p.sources[2].onopen();
  p.sources[2].onmessage({ data: '{"total": {"wins": 1}}' });
  assert.deepEqual(reports, [{ total: { wins: 1 } }]);

  // The server went away after the stream was open: the first pause again.
  p.sources[2].onerror();
  assert.equal(p.fire(), 500);
  assert.deepEqual(live, [false, false, true, true, false]);
  assert.equal(p.sources.length, 4);
});

test('closed, it opens nothing more', () => {
  const p = platform();
  const follower = followEvents('/api/events', { onReport: () => {}, onLive: () => {} }, p);
  p.sources[0].onerror();
  assert.equal(p.timers.size, 1);
  follower.close();
  assert.equal(p.timers.size, 0);

  const reports = [];
  const second = followEvents('/api/events', { onReport: r => reports.push(r), onLive: () => {} }, p);
  second.close();
  assert.ok(p.sources[1].closed);
  // What the closed stream still reports, late.
  p.sources[1].onmessage({ data: '{}' });
  p.sources[1].onerror();
  assert.deepEqual(reports, []);
  assert.equal(p.timers.size, 0);
  assert.equal(p.sources.length, 2);
});

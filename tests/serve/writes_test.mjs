// The changes `matchup serve` makes to the log, met as a player with another program holding
// the log's lock, a double click and a crowd of clients that never read would meet them: a
// record waits for the lock without holding up reads or Ctrl-C, gives up after its bound with
// nothing written, one press is one match however often it is sent, slow readers never keep a
// record out, and a failure says the system's reason.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { describe, test } from 'node:test';
import { cli, holdLock, record, scratch, startServe, stopServe } from './harness.mjs';

const have = tool => spawnSync('sh', ['-c', `command -v ${tool}`]).status === 0;
const FAKETIME = '/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1';
// Why a test cannot run here; under CI, where every test must run, none, so that it fails.
const missing = (present, why) => !present && !process.env.CI && why;
const noLockHolder = missing(process.env.MATCHUP_HOLD_LOCK, 'the lock holder (tests/hold_lock) is not built');

// The bytes `matchup record` stores for the same matches, in a log of its own.
function recordedByCommandLine(matches) {
  const dir = scratch();
  for (const [own, opponent, outcome] of matches) {
    assert.equal(cli(['record', own, opponent, outcome], dir).status, 0);
  }
  return fs.readFileSync(path.join(dir, 'score.txt'));
}

// A log of `matches` made by the command line in a folder of its own.
function logOf(matches) {
  const dir = scratch();
  fs.writeFileSync(path.join(dir, 'score.txt'), recordedByCommandLine(matches));
  return dir;
}

// Notes in `order` when `promise` settles, under `name`.
function noted(order, name, promise) {
  return promise.then(value => { order.push(name); return value; });
}

// Releases the lock once `first` settled, or after `ms` if it never does, noting when.
// Resolves with what had settled by the release: what the release lets through may settle
// before the lock holder is seen to end.
async function releaseAfter(lock, order, first, ms) {
  let timer;
  await Promise.race([first.catch(() => {}), new Promise(r => { timer = setTimeout(r, ms); })]);
  clearTimeout(timer);
  order.push('released');
  const settled = [...order];
  await lock.release();
  return settled;
}

const sleep = ms => new Promise(r => setTimeout(r, ms));
const KEY = 'press-0123456789abcdef';
const url = (server, route) => `http://127.0.0.1:${server.port}${route}`;

describe('another program holding the lock', { skip: noLockHolder }, () => {
  test('a record waits for it while reads go on; one press is one match, sent twice or more',
       async () => {
    const dir = logOf([['a', 'b', 'win']]);
    const log = path.join(dir, 'score.txt');
    const server = await startServe(dir);
    try {
      const lock = await holdLock(log);
      const order = [];
      const press = { own: 'a', opponent: 'c', outcome: 'loss' };
      // A double click: the same press twice, both in flight while the lock is held.
      const first = noted(order, 'recorded', record(server, press, { 'Idempotency-Key': KEY }));
      await sleep(100);
      const again = record(server, press, { 'Idempotency-Key': KEY });
      await sleep(100);
      const report = noted(order, 'read', fetch(url(server, '/api/report')).then(r => r.json()));
      const settled = await releaseAfter(lock, order, report, 3000);
      assert.equal((await report).counted, 1, 'the read shows the log as it was');
      assert.deepEqual(settled, ['read', 'released'], 'the read answered while the lock was held');
      const [one, two] = await Promise.all([first, again]);
      assert.deepEqual(order, ['read', 'released', 'recorded']);
      assert.equal(one.status, 200);
      assert.deepEqual(one.body, { line: '    2戦目       霊夢 vs 咲夜        負', number: 2, date_kept: true });
      assert.deepEqual(two, one, 'the second of a double click gets the first one\'s answer');
      const twoLines = recordedByCommandLine([['a', 'b', 'win'], ['a', 'c', 'loss']]);
      assert.deepEqual(fs.readFileSync(log), twoLines);

      // Sent again later, by a retry: the same answer, nothing recorded.
      assert.deepEqual(await record(server, press, { 'Idempotency-Key': KEY }), one);
      const refused = [
        ['the key of another press', { ...press, outcome: 'win' }, KEY, 409],
        ['a key too short', press, 'short', 400],
        ['a key with a space', press, 'press 0123456789abcdef', 400],
      ];
      for (const [what, body, key, status] of refused) {
        const answer = await record(server, body, { 'Idempotency-Key': key });
        assert.equal(answer.status, status, what);
        assert.equal(typeof answer.body.error, 'string', what);
      }
      assert.deepEqual(fs.readFileSync(log), twoLines);
      // Without a key, as curl or an older page sends it, each request is a match of its own.
      assert.equal((await record(server, press)).status, 200);
      assert.equal((await record(server, press)).status, 200);
      assert.deepEqual(fs.readFileSync(log), recordedByCommandLine(
        [['a', 'b', 'win'], ['a', 'c', 'loss'], ['a', 'c', 'loss'], ['a', 'c', 'loss']]));
    } finally {
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    }
  });

  test('an undo waits for it too, and the same press of undo takes back one line', async () => {
    const dir = logOf([['a', 'b', 'win'], ['a', 'c', 'loss']]);
    const log = path.join(dir, 'score.txt');
    const server = await startServe(dir);
    try {
      const lock = await holdLock(log);
      const order = [];
      const undo = () => fetch(url(server, '/api/undo'), {
        method: 'POST',
        headers: { 'X-Matchup-Token': server.token, 'Idempotency-Key': KEY },
        body: JSON.stringify({ line: '    2戦目       霊夢 vs 咲夜        負' }),
      }).then(async r => ({ status: r.status, body: await r.json() }));
      const first = noted(order, 'undone', undo());
      await sleep(100);
      const again = undo();
      const read = noted(order, 'read', fetch(url(server, '/api/last')).then(r => r.json()));
      await releaseAfter(lock, order, read, 3000);
      assert.deepEqual(await read, { line: '    2戦目       霊夢 vs 咲夜        負' });
      const [one, two] = await Promise.all([first, again]);
      assert.deepEqual(order, ['read', 'released', 'undone']);
      assert.equal(one.status, 200);
      assert.deepEqual(two, one);
      assert.deepEqual(fs.readFileSync(log), recordedByCommandLine([['a', 'b', 'win']]));
    } finally {
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    }
  });

  test('Ctrl-C while a record waits ends the server at once, and nothing is written',
       async () => {
    const dir = logOf([['a', 'b', 'win']]);
    const log = path.join(dir, 'score.txt');
    const before = fs.readFileSync(log);
    const server = await startServe(dir);
    const lock = await holdLock(log);
    const order = [];
    record(server, { own: 'a', opponent: 'c', outcome: 'win' }).catch(() => {});
    await sleep(300);
    server.child.kill('SIGINT');
    const ended = noted(order, 'ended', server.exited);
    await releaseAfter(lock, order, ended, 3000);
    assert.deepEqual(await ended, { code: 0, signal: null });
    assert.deepEqual(order, ['ended', 'released'], 'the server ended while the lock was held');
    assert.deepEqual(fs.readFileSync(log), before);
  });

  // The clock runs twenty times as fast for the server, so that its bound of 10 s passes in
  // half a second. The library itself rather than faketime's command, which would take the
  // server's Ctrl-C for its own. A sanitized build must load its sanitizers before any other
  // library, so there the bound passes in real time.
  const fastClock = process.env.MATCHUP_SANITIZED !== '1';
  test('a record that waits past its bound answers 503 and never writes, even once the lock is free',
       { skip: fastClock && missing(fs.existsSync(FAKETIME), 'faketime is not installed (faketime)') },
       async () => {
    const dir = logOf([['a', 'b', 'win']]);
    const log = path.join(dir, 'score.txt');
    const clock = fastClock ? { LD_PRELOAD: FAKETIME, FAKETIME: '+0 x20' } : {};
    const server = await startServe(dir, [], { ...process.env, ...clock });
    try {
      const lock = await holdLock(log);
      const order = [];
      const given_up = noted(order, 'answered',
                             record(server, { own: 'a', opponent: 'c', outcome: 'win' },
                                    { 'Idempotency-Key': KEY }));
      await releaseAfter(lock, order, given_up, fastClock ? 10000 : 20000);
      assert.deepEqual(order, ['answered', 'released'], 'the record gave up while the lock was held');
      const answer = await given_up;
      assert.equal(answer.status, 503);
      assert.match(answer.body.error, /何も書かずに/);
      // The next record is the second match: the one given up never wrote, then or later. The
      // same key may try again, since the first changed nothing.
      const retried = await record(server, { own: 'a', opponent: 'c', outcome: 'win' },
                                   { 'Idempotency-Key': KEY });
      assert.equal(retried.status, 200);
      assert.equal(retried.body.number, 2);
      await sleep(200);
      assert.deepEqual(fs.readFileSync(log),
                       recordedByCommandLine([['a', 'b', 'win'], ['a', 'c', 'win']]));
    } finally {
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    }
  });
});

test('a hundred clients that ask for pages and never read do not keep a record out', async () => {
  const dir = logOf([['a', 'b', 'win']]);
  const server = await startServe(dir);
  const request = `GET /page HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\n\r\n`;
  const sockets = [];
  try {
    for (let i = 0; i < 100; i++) {
      const socket = net.connect(server.port, '127.0.0.1');
      socket.on('error', () => {});
      socket.pause();  // reads nothing: the answers pile up until the server cannot write
      socket.write(request.repeat(200));
      sockets.push(socket);
    }
    await sleep(1000);
    const answer = await record(server, { own: 'a', opponent: 'c', outcome: 'win' });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    assert.equal(answer.body.number, 2);
  } finally {
    sockets.forEach(s => s.destroy());
    assert.deepEqual(await stopServe(server), { code: 0, signal: null });
  }
});

describe('a failure says the system\'s reason', () => {
  test('in the JSON of a record the disk refused', {
    skip: missing(have('strace'), 'strace is not installed (strace)') ||
          (process.env.MATCHUP_WRAPPER && 'strace injects errors into a native build only'),
  }, async () => {
    const dir = logOf([['a', 'b', 'win']]);
    const log = path.join(dir, 'score.txt');
    const before = fs.readFileSync(log);
    // A sanitized build cannot look for leaks under strace, which already traces it.
    const env = { ...process.env, ASAN_OPTIONS: `${process.env.ASAN_OPTIONS ?? ''}:detect_leaks=0` };
    const server = await startServe(dir, [], env,
                                    ['strace', '-f', '-qq', '-o', '/dev/null', '-e', 'inject=fsync:error=ENOSPC']);
    try {
      const answer = await record(server, { own: 'a', opponent: 'c', outcome: 'win' });
      assert.equal(answer.status, 500);
      assert.equal(answer.body.reason, 'No space left on device');
      assert.equal(typeof answer.body.error, 'string');
      assert.deepEqual(fs.readFileSync(log), before);
    } finally {
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    }
  });

  test('when the server cannot start on its log', () => {
    const dir = scratch();
    const run = cli(['serve', '--port', '0', '--log', 'x'.repeat(300)], dir);
    assert.equal(run.status, 1);
    assert.match(run.stderr.toString('utf8'), / \(File name too long\)\n$/);
  });
});

// The text files of `matchup serve --files` as an attacker and a failing disk meet them: nothing
// planted in the folder (a link at a temporary's name or at a file's own, a folder, a pipe) turns
// a write onto the log or any other file, two servers on one folder never show an empty file,
// the folder is made when it is missing, and a write that fails is tried again until the files
// hold the figures of the moment, without waiting for another match.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { Worker } from 'node:worker_threads';
import { EXE, cli, record, scratch, startServe, stopServe, until } from './harness.mjs';

// The program's messages in UTF-8, whatever the runner's locale.
const UTF8 = { ...process.env, LC_ALL: 'C.UTF-8' };

const haveStrace = spawnSync('strace', ['-V']).status === 0;
const native = !process.env.MATCHUP_WRAPPER;

// The bytes `matchup record` stores for the same matches, in a log of its own.
function recordedByCommandLine(matches) {
  const dir = scratch();
  for (const [own, opponent, outcome] of matches) {
    assert.equal(cli(['record', own, opponent, outcome], dir).status, 0);
  }
  return fs.readFileSync(path.join(dir, 'score.txt'));
}

const read = (files, name) => fs.readFileSync(path.join(files, name), 'utf8');
const lines = text => text.split('\n').filter(line => line !== '');

// The first `count` temporaries' names a server of process `pid` would try for `name`.
function temporaries(files, name, pid, count) {
  return Array.from({ length: count }, (_, i) => path.join(files, `${name}.${pid}-${i}.tmp`));
}

const NAMES = ['session.txt', 'total.txt', 'last_match.txt', 'streak.txt', 'versus.txt'];

describe('links planted in the folder', () => {
  test('at the temporaries\' names write through to nothing: the log and other files stay', async () => {
    const dir = scratch();
    const files = path.join(dir, 'files');
    fs.mkdirSync(files);
    fs.writeFileSync(path.join(dir, 'other.txt'), 'not to be written');
    // The names of an earlier scheme, before the start: onto the log and onto another file.
    fs.symlinkSync('../score.txt', path.join(files, 'streak.txt.tmp'));
    fs.symlinkSync('../other.txt', path.join(files, 'total.txt.tmp'));
    const server = await startServe(dir, ['--files', files], UTF8);
    try {
      assert.equal((await record(server, { own: 'b', opponent: 'c', outcome: 'win' })).status, 200);
      // Now the names this very server would try next, every one of them a link to the log.
      for (const name of NAMES) {
        for (const link of temporaries(files, name, server.child.pid, 40)) {
          if (!fs.existsSync(link)) fs.symlinkSync('../score.txt', link);
        }
      }
      assert.equal((await record(server, { own: 'b', opponent: 'c', outcome: 'win' })).status, 200);
      await until(() => read(files, 'streak.txt') === '2連勝', 2000, 'the files after the records');
      assert.deepEqual(fs.readFileSync(path.join(dir, 'score.txt')),
                       recordedByCommandLine([['b', 'c', 'win'], ['b', 'c', 'win']]));
      assert.equal(fs.readFileSync(path.join(dir, 'other.txt'), 'utf8'), 'not to be written');
      assert.equal(read(files, 'total.txt'), '2勝 0敗 100.00%');
      assert.equal(fs.readlinkSync(path.join(files, 'streak.txt.tmp')), '../score.txt');
      assert.equal(server.stderr(), '');
    } finally {
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    }
  });

  // Each left as it is, and said; before the start the server does not start.
  const REFUSED = 'リンクかフォルダなどで、ファイルではないので書き込みません: ';
  const ON_LOG = 'テキストファイルが記録ファイルと同じになるので書き込みません: ';
  const planted = {
    'a link to another file': [p => fs.symlinkSync('../other.txt', p), REFUSED],
    'a link to the log': [p => fs.symlinkSync('../score.txt', p), ON_LOG],
    'a folder': [p => fs.mkdirSync(p), REFUSED],
    'a pipe': [p => assert.equal(spawnSync('mkfifo', [p]).status, 0), REFUSED],
  };
  for (const [what, [plant, said]] of Object.entries(planted)) {
    test(`at a file's own name, ${what}, is refused at the start and while serving`, async () => {
      const dir = scratch();
      const files = path.join(dir, 'files');
      fs.mkdirSync(files);
      fs.writeFileSync(path.join(dir, 'other.txt'), 'not to be written');
      assert.equal(cli(['record', 'a', 'b', 'loss'], dir).status, 0);
      const log = fs.readFileSync(path.join(dir, 'score.txt'));
      const target = path.join(files, 'total.txt');
      plant(target);
      const start = spawnSync(EXE, ['serve', '--port', '0', '--files', files],
                              { cwd: dir, env: UTF8, encoding: 'utf8', timeout: 10000 });
      assert.equal(start.status, 1);
      assert.equal(start.stdout, '');
      assert.equal(start.stderr, `matchup: ${said}${target}\n`);
      assert.deepEqual(fs.readFileSync(path.join(dir, 'score.txt')), log);
      assert.equal(fs.readFileSync(path.join(dir, 'other.txt'), 'utf8'), 'not to be written');

      // Planted while the server runs: said once, the other files go on; gone, the file is
      // written again without another match.
      fs.rmSync(target, { recursive: true });
      const server = await startServe(dir, ['--files', files], UTF8);
      try {
        assert.equal(read(files, 'total.txt'), '0勝 1敗 0.00%');
        fs.rmSync(target);
        plant(target);
        assert.equal((await record(server, { own: 'a', opponent: 'c', outcome: 'win' })).status, 200);
        await until(() => server.stderr() !== '', 2000, 'the refusal said');
        await until(() => read(files, 'last_match.txt') === '霊夢 vs 咲夜 勝ち', 2000, 'the others');
        assert.equal(server.stderr(), `matchup: ${said}${target}\n`);
        assert.deepEqual(fs.readFileSync(path.join(dir, 'score.txt')),
                         recordedByCommandLine([['a', 'b', 'loss'], ['a', 'c', 'win']]));
        assert.equal(fs.readFileSync(path.join(dir, 'other.txt'), 'utf8'), 'not to be written');
        fs.rmSync(target, { recursive: true });
        await until(() => lines(server.stderr()).length === 2, 5000, 'the recovery said');
        assert.equal(read(files, 'total.txt'), '1勝 1敗 50.00%');
        assert.deepEqual(lines(server.stderr()),
                         [`matchup: ${said}${target}`,
                          `matchup: テキストファイルをまた書き込めるようになりました: ${files}`]);
      } finally {
        assert.deepEqual(await stopServe(server), { code: 0, signal: null });
      }
    });
  }
});

// Reads every file in a tight loop, in a thread of its own, until told to stop: what a
// streaming program polling the files would meet: `started` once it reads, `stop()` resolves
// with the reads made and any file read empty or cut.
function readInALoop(files) {
  const source = `
    const { parentPort, workerData } = require('node:worker_threads');
    const fs = require('node:fs');
    const path = require('node:path');
    const shapes = {
      'session.txt': /^\\d+勝 \\d+敗 (\\d+\\.\\d\\d%|-)$/,
      'total.txt': /^\\d+勝 \\d+敗 (\\d+\\.\\d\\d%|-)$/,
      'last_match.txt': /^(-|\\S+ vs \\S+ (勝ち|負け))$/,
      'streak.txt': /^(-|\\d+(連勝|連敗))$/,
      'versus.txt': /^(-|\\S+ vs \\S+  \\d+勝 \\d+敗 (\\d+\\.\\d\\d%|-))$/,
    };
    const stop = new Int32Array(workerData);
    parentPort.postMessage('started');
    let reads = 0;
    const bad = [];
    while (Atomics.load(stop, 0) === 0) {
      for (const [name, shape] of Object.entries(shapes)) {
        let text;
        try { text = fs.readFileSync(path.join(${JSON.stringify(files)}, name), 'utf8'); }
        catch (e) { text = 'unreadable: ' + e.code; }
        if (!shape.test(text) && bad.length < 10) bad.push(name + ' read as ' + JSON.stringify(text));
        reads++;
      }
    }
    parentPort.postMessage({ reads, bad });`;
  const stop = new SharedArrayBuffer(4);
  const worker = new Worker(source, { eval: true, workerData: stop });
  let begun, ended;
  const started = new Promise(resolve => { begun = resolve; });
  const done = new Promise(resolve => { ended = resolve; });
  worker.on('message', said => (said === 'started' ? begun() : ended(said)));
  return { started, stop: () => { Atomics.store(new Int32Array(stop), 0, 1); return done; } };
}

test('two servers on one folder never show an empty or cut file', async () => {
  const dir = scratch();
  const files = path.join(dir, 'files');
  fs.mkdirSync(files);
  const one = await startServe(dir, ['--files', files]);
  const two = await startServe(dir, ['--files', files]);
  const reader = readInALoop(files);
  let seen;
  try {
    // A thread starts late on a busy machine: the records begin once it reads.
    await reader.started;
    const each = async (server, times) => {
      for (let i = 0; i < times; i++) {
        assert.equal((await record(server, { own: 'd', opponent: 'e', outcome: 'win' })).status, 200);
      }
    };
    await Promise.all([each(one, 100), each(two, 100)]);
    await until(() => read(files, 'total.txt') === '200勝 0敗 100.00%', 3000, 'both servers\' last');
  } finally {
    seen = await reader.stop();
    assert.deepEqual(await stopServe(one), { code: 0, signal: null });
    assert.deepEqual(await stopServe(two), { code: 0, signal: null });
  }
  assert.deepEqual(seen.bad, []);
  assert.ok(seen.reads > 1000, `the loop read the files ${seen.reads} times`);
  // Every temporary renamed or removed: nothing but the files is left.
  assert.deepEqual(fs.readdirSync(files).sort(), [...NAMES].sort());
});

describe('the folder', () => {
  test('is made when it is missing', async () => {
    const dir = scratch();
    const server = await startServe(dir, ['--files', 'new'], UTF8);
    assert.equal(read(path.join(dir, 'new'), 'total.txt'), '0勝 0敗 -');
    assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    assert.equal(server.stderr(), '');
  });

  test('is not made inside a folder that is missing, and says why', () => {
    const dir = scratch();
    const run = spawnSync(EXE, ['serve', '--port', '0', '--files', 'missing/new'],
                          { cwd: dir, env: UTF8, encoding: 'utf8', timeout: 10000 });
    assert.equal(run.status, 1);
    assert.equal(run.stdout, '');
    assert.equal(run.stderr, 'matchup: テキストファイルのフォルダを作れませんでした: missing/new ' +
                             '(No such file or directory)\n');
    assert.equal(fs.existsSync(path.join(dir, 'missing')), false);
  });

  test('that is a file is said to be no folder', () => {
    const dir = scratch();
    fs.writeFileSync(path.join(dir, 'taken'), 'a file');
    const run = spawnSync(EXE, ['serve', '--port', '0', '--files', 'taken'],
                          { cwd: dir, env: UTF8, encoding: 'utf8', timeout: 10000 });
    assert.equal(run.status, 1);
    assert.equal(run.stderr, 'matchup: テキストファイルのフォルダを作れませんでした: taken ' +
                             '(Not a directory)\n');
    assert.equal(fs.readFileSync(path.join(dir, 'taken'), 'utf8'), 'a file');
  });
});

// The server under strace, which makes the calls named in `inject` fail: its calls in `trace`.
function startTraced(dir, inject, trace, args) {
  const tracer = ['strace', '-f', '-qq', '-o', trace, '-e', 'trace=fsync,rename',
                  ...inject.flatMap(i => ['-e', `inject=${i}`])];
  // The leak checker of a sanitized build cannot work in a traced process.
  const env = { ...UTF8, ASAN_OPTIONS: `${process.env.ASAN_OPTIONS ?? ''}:detect_leaks=0` };
  return startServe(dir, args, env, tracer);
}

const calls = (trace, name) =>
  lines(fs.readFileSync(trace, 'utf8')).filter(line => new RegExp(`^\\d+ +${name}\\(`).test(line));

// Under CI, where every test must run, a missing strace fails the tests rather than skip them.
const traceable = (haveStrace || process.env.CI) && native;
describe('a write that fails', { skip: !traceable && 'strace (strace) and a native build are needed' }, () => {
  test('while the files cannot be renamed is tried again, and the files catch up', async () => {
    const dir = scratch();
    const files = path.join(dir, 'files');
    const trace = path.join(dir, 'trace');
    // The start's five renames go through; the record's five fail as a reader holding a file
    // open makes them fail on Windows, and the first try after them again.
    const server = await startTraced(dir, ['rename:error=EACCES:when=6..11'], trace, ['--files', files]);
    try {
      assert.equal(read(files, 'total.txt'), '0勝 0敗 -');
      assert.equal((await record(server, { own: 'f', opponent: 'g', outcome: 'loss' })).status, 200);
      await until(() => server.stderr() !== '', 2000, 'the failure said');
      await until(() => lines(server.stderr()).length === 2, 5000, 'the recovery said');
      // The figures of the moment, with no other match.
      assert.equal(read(files, 'total.txt'), '0勝 1敗 0.00%');
      assert.equal(read(files, 'last_match.txt'), '妖夢 vs レミリア 負け');
      assert.deepEqual(lines(server.stderr()), [
        `matchup: テキストファイルを書き込めませんでした: ${files}/session.txt (Permission denied)`,
        `matchup: テキストファイルをまた書き込めるようになりました: ${files}`]);
      assert.ok(calls(trace, 'rename').length >= 15, 'the files were written again');
      assert.deepEqual(fs.readdirSync(files).sort(), [...NAMES].sort());
    } finally {
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    }
  });

  test('to sync leaves the old files whole, is said once, and the server goes on', async () => {
    const dir = scratch();
    const files = path.join(dir, 'files');
    fs.mkdirSync(files);
    for (const name of NAMES) fs.writeFileSync(path.join(files, name), `old ${name}`);
    assert.equal(cli(['record', 'h', 'i', 'win'], dir).status, 0);
    const trace = path.join(dir, 'trace');
    const server = await startTraced(dir, ['fsync:error=EIO'], trace, ['--files', files]);
    try {
      // Three rounds of tries: the start's and two more on the timer.
      await until(() => calls(trace, 'fsync').length >= 15, 10000, 'the files tried again');
      for (const name of NAMES) assert.equal(read(files, name), `old ${name}`);
      assert.deepEqual(fs.readdirSync(files).sort(), [...NAMES].sort());
      assert.equal(calls(trace, 'rename').length, 0);
      assert.equal(server.stderr(),
                   `matchup: テキストファイルを書き込めませんでした: ${files}/session.txt (Input/output error)\n`);
      const report = await fetch(`http://127.0.0.1:${server.port}/api/report`);
      assert.equal(report.status, 200);
    } finally {
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    }
  });
});

describe('the server\'s messages as the tests read them', () => {
  test('a line written in pieces is read once its line end has come', async () => {
    const dir = scratch();
    // Half a line on stderr before the server starts, the rest once the test has looked: told
    // by a file, however long the server takes to start.
    const go = path.join(dir, 'go');
    const piecemeal = ['sh', '-c', 'printf "matchup: " >&2; ' +
                       '(n=0; while [ ! -e "$0" ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done; ' +
                       'echo "rest" >&2) & exec "$@"', go];
    const server = await startServe(dir, [], UTF8, piecemeal);
    try {
      assert.equal(server.stderr(), '');
      assert.equal(server.stderrBytes().length, 0);
      fs.writeFileSync(go, '');
      await until(() => server.stderr() !== '', 5000, 'the whole line');
      assert.equal(server.stderr(), 'matchup: rest\n');
    } finally {
      // The rest's loop ends with the test, whatever became of it.
      fs.writeFileSync(go, '');
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    }
  });
});

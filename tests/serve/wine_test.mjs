// The Windows build's server under Wine, met from Linux: it starts and prints its address, a
// record over HTTP stores the bytes the Linux build's `matchup record` stores, and an event
// stream opened before the record sends the figures after it, and the text files are renamed
// over the old ones, as Windows renames, and tried again while a reader holding one open keeps
// the rename from replacing it; a save in place by an editor, its time set back or not, reaches
// the events as well. The pages it carries are the files of serve/web/, byte for byte, as the
// cross build embedded them. A record waiting for the lock another program holds keeps no read
// waiting there either. `--open` goes through the shell's opener without waiting for the
// browser, and gives it the code good once, never the secret. The overlay's stream is the Linux
// build's document for the same log, its layouts fit their source in a browser and a parameter
// it cannot take shows its message; serve prints its address, and names the text files' folder.
// Records with a rival and notes set through its routes come back as set, in the files' bytes
// the Linux build writes (UTF-8, LF alone).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn, spawnSync } from 'node:child_process';
import { test } from 'node:test';
import { browserDriver, holdLock, launchBrowser, record, saveInPlace, saveInPlaceKeepingTime, scratch,
         startOpened, startServe, stopServe, turned, until } from './harness.mjs';

test('serve under Wine records the same bytes and sends events', async () => {
  const dir = scratch();
  fs.mkdirSync(path.join(dir, 'files'));
  // No looks in doubt after a change: a save must show in Windows' file index, size or times.
  const server = await startServe(dir, ['--files', 'files'],
                                  { ...process.env, MATCHUP_FOLLOW_DOUBT_MS: '0' });
  try {
    const stop = new AbortController();
    const events = await fetch(`http://127.0.0.1:${server.port}/api/events?own=a`,
                               { signal: stop.signal });
    assert.equal(events.status, 200);
    let received = '';
    const reading = (async () => {
      const decoder = new TextDecoder();
      for await (const chunk of events.body) received += decoder.decode(chunk, { stream: true });
    })().catch(() => {});
    await until(() => received.includes('\n\n'), 10000, 'the first event');
    assert.match(received, /"total": \{"wins": 0, "losses": 0/);

    const answer = await record(server, { own: 'a', opponent: 'b', outcome: 'win' });
    assert.equal(answer.status, 200);
    assert.equal(answer.body.line, '    1戦目       霊夢 vs 魔理沙      勝');
    const reference = scratch();
    const linux = spawnSync(process.env.MATCHUP_REFERENCE_EXE, ['record', 'a', 'b', 'win'],
                            { cwd: reference });
    assert.equal(linux.status, 0);
    assert.deepEqual(fs.readFileSync(path.join(dir, 'score.txt')),
                     fs.readFileSync(path.join(reference, 'score.txt')));
    await until(() => /"total": \{"wins": 1, "losses": 0/.test(received), 5000,
                'the event after the record');
    assert.equal((await record(server, { own: 'a', opponent: 'c', outcome: 'loss' })).status, 200);
    await until(() => fs.readFileSync(path.join(dir, 'files', 'total.txt'), 'utf8') === '1勝 1敗 50.00%',
                5000, 'the text file replaced after the second record');
    assert.equal(fs.readFileSync(path.join(dir, 'files', 'last_match.txt'), 'utf8'), '霊夢 vs 咲夜 負け');

    // An editor saves in place at the same size, match 1 turned: Windows' last-write time tells
    // the follower; then match 2 turned and the time set back, which its change time tells.
    const log = path.join(dir, 'score.txt');
    const latest = () => {
      const blocks = received.split('\n\n').filter(b => b.startsWith('data: '));
      return JSON.parse(blocks[blocks.length - 1].split('\n').map(l => l.slice(6)).join('\n'));
    };
    saveInPlace(log, turned(log, 1));
    await until(() => latest().total.wins === 0 && latest().total.losses === 2, 5000,
                'the event after a save in place');
    await until(() => fs.readFileSync(path.join(dir, 'files', 'total.txt'), 'utf8') === '0勝 2敗 0.00%',
                5000, 'the text file after a save in place');
    saveInPlaceKeepingTime(log, turned(log, 2));
    await until(() => latest().total.wins === 1 && latest().total.losses === 1, 5000,
                'the event after a save in place with the time set back');
    stop.abort();
    await reading;
    for (const [route, file] of [['/', 'app.html'], ['/app.js', 'app.js'], ['/overlay.js', 'overlay.js']]) {
      const page = await fetch(`http://127.0.0.1:${server.port}${route}`);
      assert.equal(page.status, 200, route);
      assert.deepEqual(Buffer.from(await page.arrayBuffer()),
                       fs.readFileSync(new URL(`../../serve/web/${file}`, import.meta.url)), route);
    }
  } finally {
    assert.deepEqual(await stopServe(server), { code: 0, signal: null });
  }
});

// The records of a facts file, each split at its tabs, the time left out: it is the clock's.
function factsWithoutTimes(bytes) {
  return bytes.toString('utf8').split('\n').filter(l => l && !l.startsWith('#'))
    .map(l => l.split('\t').filter((_, i) => i !== 2));
}

test('serve under Wine keeps rivals and notes in the bytes the Linux build writes', async () => {
  const dir = scratch();
  const server = await startServe(dir);
  const url = route => `http://127.0.0.1:${server.port}${route}`;
  const post = async (route, body) => {
    const response = await fetch(url(route), {
      method: 'POST', headers: { 'X-Matchup-Token': server.token, 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    return { status: response.status, body: await response.json() };
  };
  const get = async route => (await fetch(url(route))).json();
  try {
    for (const [own, opponent, outcome, vs] of [['a', 'b', 'win', 'たろう'], ['a', 'c', 'loss', 'Jiro'],
                                                ['c', 'b', 'win', 'たろう']]) {
      const answer = await record(server, { own, opponent, outcome, vs });
      assert.equal(answer.status, 200, JSON.stringify(answer.body));
    }
    assert.deepEqual(await get('/api/rivals'), { rivals: ['たろう', 'Jiro'] });
    // A note typed with the browser's line ends, and one for the opponent whatever own.
    assert.equal((await post('/api/note/set', { own: 'a', opponent: 'b', text: '一\r\n二' })).status, 200);
    assert.equal((await post('/api/note/set', { own: '-', opponent: 'b', text: 'どれでも' })).status, 200);
    assert.deepEqual(await get('/api/note?own=a&opponent=b'),
                     { own: 'a', opponent: 'b', note: '一\n二', any: 'どれでも' });
  } finally {
    assert.deepEqual(await stopServe(server), { code: 0, signal: null });
  }
  // The Linux build's command line, for the same matches and notes.
  const reference = scratch();
  const linux = args => {
    const run = spawnSync(process.env.MATCHUP_REFERENCE_EXE, args, { cwd: reference });
    assert.equal(run.status, 0, run.stderr.toString());
  };
  linux(['record', 'a', 'b', 'win', '--vs', 'たろう']);
  linux(['record', 'a', 'c', 'loss', '--vs', 'Jiro']);
  linux(['record', 'c', 'b', 'win', '--vs', 'たろう']);
  linux(['note', 'a', 'b', '一\n二']);
  linux(['note', '-', 'b', 'どれでも']);
  const bytes = (folder, name) => fs.readFileSync(path.join(folder, name));
  assert.deepEqual(bytes(dir, 'score.txt'), bytes(reference, 'score.txt'));
  assert.deepEqual(bytes(dir, 'score.notes.txt'), bytes(reference, 'score.notes.txt'));
  // UTF-8 with LF alone, the note's own line end written as \n, as on Linux.
  const notes = bytes(dir, 'score.notes.txt').toString('utf8');
  assert.equal(notes.includes('\r'), false);
  assert.match(notes, /^# matchup notes 1\n/);
  assert.match(notes, /^a\tb\t一\\n二$/m);
  const facts = bytes(dir, 'score.meta.txt');
  assert.equal(facts.includes('\r'), false, 'LF alone, as on Linux');
  assert.deepEqual(factsWithoutTimes(facts), factsWithoutTimes(bytes(reference, 'score.meta.txt')));
  for (const line of facts.toString('utf8').split('\n').filter(l => /^\d/.test(l))) {
    assert.match(line.split('\t')[2], /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$/, line);
  }
});

test('a record waiting for the lock under Wine holds up no read',
     { skip: !process.env.MATCHUP_HOLD_LOCK && 'the lock holder (tests/hold_lock) is not built' },
     async () => {
  const dir = scratch();
  const server = await startServe(dir);
  try {
    assert.equal((await record(server, { own: 'a', opponent: 'b', outcome: 'win' })).status, 200);
    // The Linux build's lock on the byte the Windows build locks, which Wine's LockFileEx meets.
    const lock = await holdLock(path.join(dir, 'score.txt'));
    const order = [];
    const recorded = record(server, { own: 'a', opponent: 'c', outcome: 'loss' })
      .then(answer => { order.push('recorded'); return answer; });
    await new Promise(r => setTimeout(r, 300));
    const read = fetch(`http://127.0.0.1:${server.port}/api/report`).then(r => r.json())
      .then(report => { order.push('read'); return report; });
    // Released once the read answered, or after 3 s if it waits for the lock.
    let timer;
    await Promise.race([read, new Promise(r => { timer = setTimeout(r, 3000); })]);
    clearTimeout(timer);
    order.push('released');
    await lock.release();
    assert.equal((await read).counted, 1);
    const answer = await recorded;
    assert.deepEqual(order, ['read', 'released', 'recorded'], 'the read answered while the record waited');
    assert.equal(answer.status, 200);
    assert.equal(answer.body.number, 2);
  } finally {
    assert.deepEqual(await stopServe(server), { code: 0, signal: null });
  }
});

// A reader that holds total.txt open without sharing its deletion, as a Windows program reading
// the file may, keeps every rename from replacing it: the server says so once, writes the others,
// and writes this one too once the reader lets go, with no other match.
test('a text file held open under Wine is written once the reader lets it go', async () => {
  const dir = scratch();
  fs.mkdirSync(path.join(dir, 'files'));
  const server = await startServe(dir, ['--files', 'files']);
  try {
    const holder = spawn('wine', [process.env.MATCHUP_HOLD_OPEN_EXE, 'files\\total.txt'],
                         { cwd: dir, stdio: ['pipe', 'pipe', 'inherit'] });
    const released = new Promise(done => holder.on('exit', done));
    let held = '';
    holder.stdout.on('data', d => { held += d; });
    await until(() => held.includes('held'), 10000, 'total.txt held open');
    assert.equal((await record(server, { own: 'a', opponent: 'b', outcome: 'win' })).status, 200);
    await until(() => fs.readFileSync(path.join(dir, 'files', 'last_match.txt'), 'utf8') ===
                      '霊夢 vs 魔理沙 勝ち', 5000, 'the files not held written');
    await until(() => server.stderr() !== '', 5000, 'the failure said');
    assert.equal(fs.readFileSync(path.join(dir, 'files', 'total.txt'), 'utf8'), '0勝 0敗 -');
    holder.stdin.end();
    assert.equal(await released, 0);
    await until(() => fs.readFileSync(path.join(dir, 'files', 'total.txt'), 'utf8') ===
                      '1勝 0敗 100.00%', 10000, 'total.txt written once let go');
    // In Shift_JIS with CR LF, as the Windows build writes into a pipe.
    const said = () => new TextDecoder('shift_jis').decode(server.stderrBytes());
    await until(() => said().split('\r\n').length === 3, 5000, 'the recovery said');
    assert.equal(said(),
                 'matchup: テキストファイルを書き込めませんでした: files/total.txt (Permission denied)\r\n' +
                 'matchup: テキストファイルをまた書き込めるようになりました: files\r\n');
  } finally {
    assert.deepEqual(await stopServe(server), { code: 0, signal: null });
  }
});

test('--open under Wine answers while the browser runs, and gives it the code, never the token',
     async () => {
  const { server, argv, end } = await startOpened();
  try {
    const answer = await fetch(`http://127.0.0.1:${server.port}/api/report`,
                               { signal: AbortSignal.timeout(10000) });
    assert.equal(answer.status, 200);
    assert.equal(argv.length, 1);
    assert.match(argv[0], new RegExp(`^http://127\\.0\\.0\\.1:${server.port}/\\?launch=[A-Za-z0-9_-]{32}$`));
    const first = await fetch(argv[0], { redirect: 'manual' });
    assert.equal(first.status, 303);
    assert.equal(first.headers.get('location'), `/#token=${server.token}`);
    assert.equal((await fetch(argv[0], { redirect: 'manual' })).status, 410);
  } finally {
    end();
  }
  assert.deepEqual(await stopServe(server), { code: 0, signal: null });
});

// The secret kept in %APPDATA%: Wine sets that from its prefix's own user folder whatever the
// environment says, so the file is looked for there. The same address after a restart, and a
// record with the token from before it lands.
test('serve under Wine keeps its token in %APPDATA% across a restart', async () => {
  const dir = scratch();
  const kept = path.join(process.env.WINEPREFIX, 'drive_c', 'users', os.userInfo().username,
                         'AppData', 'Roaming', 'matchup', 'token');
  fs.rmSync(kept, { force: true });
  const first = await startServe(dir, []);
  await stopServe(first);
  assert.equal(fs.readFileSync(kept, 'utf8'), `${first.token}\n`);
  const second = await startServe(dir, []);
  try {
    assert.equal(second.token, first.token);
    assert.equal(second.stderr(), '');
    const answer = await record({ ...second, token: first.token }, { own: 'a', opponent: 'b', outcome: 'win' });
    assert.equal(answer.status, 200);
  } finally {
    await stopServe(second);
  }
});

// The first event of `route` on `port`, as its document.
async function firstEvent(port, route) {
  const stop = new AbortController();
  const response = await fetch(`http://127.0.0.1:${port}${route}`, { signal: stop.signal });
  let received = '';
  const decoder = new TextDecoder();
  for await (const chunk of response.body) {
    received += decoder.decode(chunk, { stream: true });
    if (received.includes('\n\n')) break;
  }
  stop.abort();
  return JSON.parse(received.slice(received.indexOf('data: ') + 6, received.indexOf('\n\n')));
}

test('the overlay under Wine: the Linux build\'s figures, its layouts fitted, a refusal shown', async () => {
  const dir = scratch();
  for (const [own, opponent, outcome] of [['e', 'e', 'win'], ['e', 'e', 'loss'], ['e', 'g', 'win'], ['e', 'e', 'win']]) {
    assert.equal(spawnSync(process.env.MATCHUP_REFERENCE_EXE, ['record', own, opponent, outcome], { cwd: dir }).status, 0);
  }
  fs.mkdirSync(path.join(dir, 'files'));
  const server = await startServe(dir, ['--files', 'files']);
  const linux = spawn(process.env.MATCHUP_REFERENCE_EXE, ['serve', '--port', '0'],
                      { cwd: dir, env: { ...process.env, XDG_CONFIG_HOME: scratch() } });
  let browser;
  try {
    // The overlay's address on the line after the app's.
    await until(() => server.stdout().split('\n').length >= 3, 10000, 'the overlay\'s address');
    assert.match(server.stdout().split('\n')[1], new RegExp(`http://127\\.0\\.0\\.1:${server.port}/overlay\\r?$`));
    let linuxOut = '';
    linux.stdout.on('data', d => { linuxOut += d; });
    await until(() => /127\.0\.0\.1:(\d+)\//.test(linuxOut), 5000, 'the Linux build\'s address');
    const linuxPort = Number(linuxOut.match(/127\.0\.0\.1:(\d+)\//)[1]);
    for (const route of ['/api/overlay/events?own=e&opponent=e&window=all&count=3',
                         '/api/overlay/events?own=all&window=last:2&count=10']) {
      assert.deepEqual(await firstEvent(server.port, route), await firstEvent(linuxPort, route), route);
    }
    const files = await (await fetch(`http://127.0.0.1:${server.port}/api/files`)).json();
    assert.match(files.folder, /^[A-Z]:\\.*\\files$/);
    assert.equal(files.files.find(f => f.name === 'total.txt').text, '3勝 1敗 75.00%');
    const puppeteer = await browserDriver();
    if (!puppeteer) return;
    browser = await launchBrowser(puppeteer);
    const page = await browser.newPage();
    await page.setViewport({ width: 400, height: 60 });
    for (const [query, status, text] of [
      ['own=e&opponent=e&window=all&layout=card', 200, 'パチュリー vs パチュリー2勝 1敗 66.67%1連勝 '],
      ['own=e&window=all&text=%7Bown%7D+%7Bwins%7D-%7Blosses%7D+%7Bform%7D', 200, 'パチュリー 3-1 ○●○○'],
      ['own=e&layout=grid', 400, 'layout はline、cardかformで指定して下さい: grid'],
    ]) {
      const response = await page.goto(`http://127.0.0.1:${server.port}/overlay?${query}`);
      assert.equal(response.status(), status, query);
      await page.waitForFunction(() => document.getElementById('line').textContent !== '');
      const box = await page.$eval('#line', e => ({ text: e.textContent, right: e.getBoundingClientRect().right,
                                                   bottom: e.getBoundingClientRect().bottom }));
      assert.equal(box.text, text, query);
      assert.ok(box.right <= 400 && box.bottom <= 60, `${query}: ${JSON.stringify(box)}`);
    }
  } finally {
    await browser?.close();
    linux.kill('SIGINT');
    assert.deepEqual(await stopServe(server), { code: 0, signal: null });
  }
});

// What the tests of `matchup serve` share: a scratch folder, the server started on a free port
// with its address read from its first line, the command line beside it, raw requests, and
// Debian's chromium driven by puppeteer-core (never a downloaded browser).
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

export const EXE = process.env.MATCHUP_EXE;
// A command to put in front of the program, as "wine" for the Windows build.
const WRAPPER = process.env.MATCHUP_WRAPPER ? process.env.MATCHUP_WRAPPER.split(' ') : [];

// Every scratch folder goes when the test file's process ends, whatever each test did with it
// (the browser's profile among them); run.sh checks that none is left behind.
const scratches = [];
process.on('exit', () => {
  for (const dir of scratches) fs.rmSync(dir, { recursive: true, force: true, maxRetries: 3 });
});

export function scratch() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'matchup-serve-'));
  scratches.push(dir);
  return dir;
}

function command(args) {
  return WRAPPER.length ? [WRAPPER[0], [...WRAPPER.slice(1), EXE, ...args]] : [EXE, args];
}

export function cli(args, cwd) {
  const [program, words] = command(args);
  const run = spawnSync(program, words, { cwd, encoding: 'buffer' });
  if (run.error) throw run.error;
  return { status: run.status, stdout: run.stdout, stderr: run.stderr };
}

// What a stream has said so far in whole lines: a line is taken once its line end has come (or
// the stream has ended), so that a message the program writes in pieces is never read half
// written, nor a character cut between two reads.
export function wholeLines(stream) {
  const chunks = [];
  let ended = false;
  stream.on('data', d => chunks.push(d));
  stream.on('end', () => { ended = true; });
  const bytes = () => {
    const all = Buffer.concat(chunks);
    return ended ? all : all.subarray(0, all.lastIndexOf(0x0a) + 1);
  };
  return { bytes, text: () => bytes().toString('utf8') };
}

// Starts `matchup serve` and resolves once it printed its address. `tracer` is a command to run
// it under (strace and its words), which then gets Ctrl-C with it, as from a terminal.
export function startServe(cwd, args = [], env = process.env, tracer = []) {
  let [program, words] = command(['serve', '--port', '0', ...args]);
  if (tracer.length) [program, words] = [tracer[0], [...tracer.slice(1), program, ...words]];
  const child = spawn(program, words, { cwd, env, stdio: ['ignore', 'pipe', 'pipe'],
                                        detached: tracer.length > 0 });
  const said = wholeLines(child.stderr);
  return new Promise((resolve, reject) => {
    let out = '';
    child.on('exit', code => reject(new Error(`serve ended with ${code} before its address: ${said.text()}`)));
    child.stdout.on('data', d => {
      out += d;
      const match = out.match(/^http:\/\/127\.0\.0\.1:(\d+)\/\?token=([A-Za-z0-9_-]+)\r?\n/);
      if (!match) return;
      child.removeAllListeners('exit');
      const exited = new Promise(done => child.on('exit', (code, signal) => done({ code, signal })));
      resolve({ child, url: match[0].trim(), port: Number(match[1]), token: match[2], exited,
                stdout: () => out, stderr: said.text, stderrBytes: said.bytes });
    });
  });
}

// `serve --open` with a stand-in for xdg-open first on the PATH that notes its arguments, then
// stays, as a browser that xdg-open runs in the foreground does. Under Wine the shell's opener
// hands the address to the same xdg-open.
export async function startOpened() {
  const dir = scratch();
  const bin = path.join(dir, 'bin');
  fs.mkdirSync(bin);
  fs.writeFileSync(path.join(bin, 'xdg-open'),
                   `#!/bin/sh\nprintf '%s\\n' "$@" > '${dir}/argv'\n` +
                   `echo $$ > '${dir}/started'\nexec sleep 60\n`, { mode: 0o755 });
  const server = await startServe(dir, ['--open'], { ...process.env, PATH: `${bin}:${process.env.PATH}` });
  const started = path.join(dir, 'started');
  // Under Wine the browser goes through Wine's own launcher, which a busy machine starts slowly;
  // a browser that never came leaves no server behind to hold the test run open.
  try {
    await until(() => fs.existsSync(started) && fs.readFileSync(started, 'utf8').endsWith('\n'),
                process.env.MATCHUP_WRAPPER ? 60000 : 15000, 'xdg-open started');
  } catch (error) {
    server.child.kill('SIGKILL');
    throw error;
  }
  const browserPid = Number(fs.readFileSync(started, 'utf8'));
  const argv = fs.readFileSync(path.join(dir, 'argv'), 'utf8').split('\n').slice(0, -1);
  return { dir, server, argv, end: () => process.kill(browserPid) };
}

export async function stopServe(server) {
  if (server.child.spawnargs[0] === 'strace') {
    process.kill(-server.child.pid, 'SIGINT');
  } else {
    server.child.kill('SIGINT');
  }
  return server.exited;
}

// Sends `bytes` as they are and resolves with everything the server sent back before it closed
// the connection or `ms` passed.
export function rawRequest(port, bytes, ms = 3000) {
  return new Promise(resolve => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    const done = () => { socket.destroy(); resolve(Buffer.concat(chunks).toString('latin1')); };
    const timer = setTimeout(done, ms);
    socket.on('data', d => chunks.push(d));
    socket.on('error', () => {});
    socket.on('close', () => { clearTimeout(timer); done(); });
    socket.write(bytes);
  });
}

export function statusOf(response) {
  const match = response.match(/^HTTP\/1\.1 (\d{3})/);
  return match ? Number(match[1]) : null;
}

export async function record(server, body, headers = {}) {
  const response = await fetch(`http://127.0.0.1:${server.port}/api/record`, {
    method: 'POST',
    headers: { 'X-Matchup-Token': server.token, 'Content-Type': 'application/json', ...headers },
    body: JSON.stringify(body),
  });
  return { status: response.status, body: await response.json() };
}

// The events of one stream (`route`, by default the report's), as parsed documents, the latest
// last.
export function openEvents(server, query = 'own=all&window=all', route = '/api/events') {
  const stop = new AbortController();
  const events = [];
  const reading = (async () => {
    const response = await fetch(`http://127.0.0.1:${server.port}${route}?${query}`,
                                  { signal: stop.signal });
    const decoder = new TextDecoder();
    let buffered = '';
    for await (const chunk of response.body) {
      buffered += decoder.decode(chunk, { stream: true });
      for (let end; (end = buffered.indexOf('\n\n')) >= 0;) {
        const data = buffered.slice(0, end).split('\n').filter(l => l.startsWith('data: '))
          .map(l => l.slice(6)).join('\n');
        buffered = buffered.slice(end + 2);
        events.push(JSON.parse(data));
      }
    }
  })().catch(() => {});
  return { events, latest: () => events[events.length - 1],
           close: async () => { stop.abort(); await reading; } };
}

export function haveBrowser() {
  return fs.existsSync('/usr/bin/chromium');
}

// puppeteer-core where it and the browser are there, else null: a test's part in the browser is
// then left out, as the whole browser tests are skipped without them, and its other parts run.
export async function browserDriver() {
  if (!haveBrowser()) return null;
  return (await import('puppeteer-core').catch(() => null))?.default ?? null;
}

// `executablePath` may be a script that runs chromium elsewhere (in a network namespace): the
// browser is then driven through a pipe, which goes wherever the process goes, where its
// debugging port would be on a loopback the test cannot reach.
export async function launchBrowser(puppeteer, { executablePath = '/usr/bin/chromium', pipe = false } = {}) {
  const profile = scratch();
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // the sandbox refuses root
  return puppeteer.launch({ executablePath, headless: true, args, userDataDir: profile, pipe });
}

export async function until(check, ms, what) {
  const start = Date.now();
  for (;;) {
    const value = await check();
    if (value) return Date.now() - start;
    if (Date.now() - start > ms) throw new Error(`not within ${ms} ms: ${what}`);
    await new Promise(r => setTimeout(r, 20));
  }
}

const WIN = Buffer.from([0x8f, 0x9f]);   // 勝 in Shift_JIS
const LOSS = Buffer.from([0x95, 0x89]);  // 負

// The log's lines, each with its CR LF.
export function logLines(log) {
  const bytes = fs.readFileSync(log);
  const lines = [];
  for (let start = 0; start < bytes.length;) {
    const end = bytes.indexOf('\n', start);
    lines.push(bytes.subarray(start, end + 1));
    start = end + 1;
  }
  return lines;
}

// The log with the outcome of match `number` turned: the same size.
export function turned(log, number) {
  const lines = logLines(log);
  const line = Buffer.from(lines[number - 1]);
  const at = line.length - 4;
  (line.subarray(at, at + 2).equals(WIN) ? LOSS : WIN).copy(line, at);
  lines[number - 1] = line;
  return Buffer.concat(lines);
}

// Written over the file in place from its start, as an editor that keeps the file does, and cut
// to its length.
export function saveInPlace(log, bytes) {
  const fd = fs.openSync(log, 'r+');
  fs.writeSync(fd, bytes, 0, bytes.length, 0);
  fs.ftruncateSync(fd, bytes.length);
  fs.closeSync(fd);
}

// The same, and then the modification time set back to what it was, to the nanosecond, by
// `touch -d`, as some tools do after a write.
export function saveInPlaceKeepingTime(log, bytes) {
  const { mtimeNs } = fs.statSync(log, { bigint: true });
  saveInPlace(log, bytes);
  const seconds = `${mtimeNs / 1000000000n}.${String(mtimeNs % 1000000000n).padStart(9, '0')}`;
  if (spawnSync('touch', ['-m', '-d', `@${seconds}`, log]).status !== 0) throw new Error('touch failed');
  if (fs.statSync(log, { bigint: true }).mtimeNs !== mtimeNs) throw new Error('the time was not set back');
}

// Another process holding the log's lock (tests/hold_lock.cpp), as another copy of matchup
// recording would: resolves once it holds it, with release(), which lets it go.
export function holdLock(log) {
  const child = spawn(process.env.MATCHUP_HOLD_LOCK, [log], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise(done => child.on('exit', code => done(code)));
  return new Promise((resolve, reject) => {
    child.on('error', reject);
    child.stdout.once('data', () => resolve({
      release: async () => {
        child.stdin.end();
        assert.equal(await exited, 0);
      },
    }));
    exited.then(code => reject(new Error(`hold_lock ended with ${code} before it held the lock`)));
  });
}

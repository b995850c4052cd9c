// `matchup serve --lan` as a phone on the same network meets it, with no network but one this
// test makes: two network namespaces joined by a veth pair, the server in one, the "phone" (curl,
// and chromium at a phone's size) in the other, both removed at the end. Nothing here reaches
// the machine's own interfaces: the server chooses its address among what its namespace has,
// which is the veth's end alone.
//
// Under Wine (MATCHUP_WRAPPER=wine, from tests/serve/wine.sh) the Windows build is the server.
// Wine's sockets are made by its wineserver, so the server's namespace gets a wineserver of its
// own, on a prefix of its own (MATCHUP_LAN_WINEPREFIX); and the server is always given its
// address, so that nothing could choose one of the machine's own.
//
// From the phone: every route is refused without the secret; the QR code's address sets the
// cookie and drops the secret from the address; the cookie is never sent from another site's
// page; a tap records the same bytes `matchup record` does; the printed QR code decodes to the
// phone's address. The console names every request from the network, never the secret.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { EXE, browserDriver, cli, launchBrowser, scratch, until, wholeLines } from './harness.mjs';

// The phone's browser part runs where puppeteer-core and chromium are there; the rest always.
const driver = await browserDriver();

// Why this cannot run here, or null.
function unable() {
  if (!process.getuid || process.getuid() !== 0) return 'network namespaces need root';
  if (spawnSync('ip', ['-V']).status !== 0) return 'ip (iproute2) is not installed';
  const probe = `mu-probe-${process.pid}`;
  if (spawnSync('ip', ['netns', 'add', probe]).status !== 0) return 'this system refuses to make a network namespace';
  spawnSync('ip', ['netns', 'del', probe]);
  if (spawnSync('curl', ['--version']).status !== 0) return 'curl is not installed';
  if (spawnSync('zbarimg', ['--version']).status !== 0) return 'zbarimg is not installed (zbar-tools)';
  return null;
}
const WINE = process.env.MATCHUP_WRAPPER === 'wine';
const reason = unable() || (WINE && !process.env.MATCHUP_LAN_WINEPREFIX && 'no Wine prefix for the namespace (MATCHUP_LAN_WINEPREFIX)');

// Names and a /24 of this run's own, so that two runs side by side never share one.
const tag = process.pid % 100000;
const SERVER_NS = `mu-srv-${tag}`;
const PHONE_NS = `mu-ph-${tag}`;
const EMPTY_NS = `mu-none-${tag}`;
const SUBNET = `10.213.${process.pid % 250}`;
const SERVER_IP = `${SUBNET}.1`;
const PHONE_IP = `${SUBNET}.2`;

function ip(...words) {
  const run = spawnSync('ip', words, { encoding: 'utf8' });
  assert.equal(run.status, 0, `ip ${words.join(' ')}: ${run.stderr}`);
}

function makeNetwork() {
  for (const ns of [SERVER_NS, PHONE_NS, EMPTY_NS]) ip('netns', 'add', ns);
  ip('link', 'add', `mus${tag}`, 'netns', SERVER_NS, 'type', 'veth', 'peer', 'name', `mup${tag}`, 'netns', PHONE_NS);
  for (const [ns, dev, address] of [[SERVER_NS, `mus${tag}`, SERVER_IP], [PHONE_NS, `mup${tag}`, PHONE_IP]]) {
    ip('-n', ns, 'addr', 'add', `${address}/24`, 'dev', dev);
    ip('-n', ns, 'link', 'set', dev, 'up');
    ip('-n', ns, 'link', 'set', 'lo', 'up');
  }
  ip('-n', EMPTY_NS, 'link', 'set', 'lo', 'up');
}

// Removing a namespace removes its end of the pair, and with it the other end.
function removeNetwork() {
  for (const ns of [SERVER_NS, PHONE_NS, EMPTY_NS]) spawnSync('ip', ['netns', 'del', ns]);
}

const WINE_ENV = WINE ? { WINEPREFIX: process.env.MATCHUP_LAN_WINEPREFIX, WINEDEBUG: '-all' } : {};

// Under Wine, the namespace's own wineserver, started in it, and stopped before it goes.
function startWine() {
  if (!WINE) return;
  fs.mkdirSync(WINE_ENV.WINEPREFIX, { recursive: true });
  const env = { ...process.env, ...WINE_ENV };
  for (const words of [['wineserver', '-p', '60'], ['wineboot', '-i']]) {
    const run = spawnSync('ip', ['netns', 'exec', SERVER_NS, ...words], { env, stdio: 'ignore', timeout: 120000 });
    assert.equal(run.status, 0, words.join(' '));
  }
}

function stopWine() {
  if (!WINE) return;
  for (const how of ['-k', '-w']) spawnSync('wineserver', [how], { env: { ...process.env, ...WINE_ENV }, stdio: 'ignore' });
}

// The command that runs the program in namespace `ns`: under Wine, through wine.
function inNamespace(ns, args) {
  return ['netns', 'exec', ns, ...(WINE ? ['wine'] : []), EXE, ...args];
}

// The program's messages in UTF-8 into the pipe, on Windows too; its own configuration folder.
function environment(cwd) {
  return { ...process.env, LC_ALL: 'C.UTF-8', MATCHUP_ENCODING: 'utf-8', XDG_CONFIG_HOME: path.join(cwd, 'config'),
           ...WINE_ENV };
}

// `matchup serve --lan ...` in a namespace; resolves once it printed the phone's address and
// its code, with everything it printed so far and will print.
function startLan(ns, cwd, args) {
  const child = spawn('ip', inNamespace(ns, ['serve', '--port', '0', ...args]),
                      { cwd, env: environment(cwd), stdio: ['ignore', 'pipe', 'pipe'] });
  let raw = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', d => { raw += d; });
  // Its messages by whole lines, as the other serve tests read them. Windows ends its lines with
  // CR LF in a pipe.
  const said = wholeLines(child.stderr);
  const out = () => raw.replaceAll('\r\n', '\n');
  const err = () => said.text().replaceAll('\r\n', '\n');
  const exited = new Promise(done => child.on('exit', code => done(code)));
  return new Promise((resolve, reject) => {
    exited.then(code => reject(new Error(`serve ended with ${code}: ${err()}`)));
    const look = () => {
      const phone = out().match(/^(http:\/\/[\d.]+:(\d+)\/phone\?token=([A-Za-z0-9_-]+))\n/m);
      // The code's last line: all the margin's light.
      if (!phone || !/\n\u2580+\n$/.test(out())) return;
      child.stdout.off('data', look);
      resolve({ child, exited, url: phone[1], port: Number(phone[2]), token: phone[3], out, err });
    };
    child.stdout.on('data', look);
  });
}

async function stop(server) {
  server.child.kill('SIGINT');
  assert.equal(await server.exited, 0);
}

// curl in the phone's namespace: the status, the headers and the body.
function phoneCurl(...words) {
  const run = spawnSync('ip', ['netns', 'exec', PHONE_NS, 'curl', '-s', '-i', '--max-time', '5', ...words],
                        { encoding: 'utf8' });
  const [head, ...body] = run.stdout.split('\r\n\r\n');
  const status = Number((head.match(/^HTTP\/1\.[01] (\d{3})/) || [])[1]);
  return { status, head, body: body.join('\r\n\r\n') };
}

// Chromium in the phone's namespace, driven through a pipe.
async function phoneBrowser(dir) {
  const wrapper = path.join(dir, 'chromium-in-phone');
  fs.writeFileSync(wrapper, `#!/bin/sh\nexec ip netns exec ${PHONE_NS} /usr/bin/chromium "$@"\n`, { mode: 0o755 });
  return launchBrowser(driver, { executablePath: wrapper, pipe: true });
}

function recordedByCommandLine(matches) {
  const dir = scratch();
  for (const [own, opponent, outcome] of matches) {
    assert.equal(cli(['record', own, opponent, outcome], dir).status, 0);
  }
  return fs.readFileSync(path.join(dir, 'score.txt'));
}

// The console's lines about the network, as [from, method, path, status].
function told(server) {
  return [...server.err().matchAll(/^matchup: ネットワークから: (\S+) (\S+) (\S+) (\d{3})$/gm)]
    .map(m => [m[1], m[2], m[3], Number(m[4])]);
}

const ROUTES = ['/', '/app.css', '/app.js', '/events.js', '/session.js', '/palette.css', '/lan.js', '/press_key.js', '/one_press.js', '/overlay', '/overlay.css', '/overlay.js',
  '/api/overlay', '/page', '/api/words', '/api/report', '/api/matrix', '/api/last', '/api/events',
  '/api/overlay/events',
  '/api/recent', '/api/lan', '/phone', '/phone.css', '/phone.js', '/no-such-page'];
const CHANGES = ['/api/record', '/api/undo', '/api/session'];

describe('serve --lan from another network namespace', { skip: reason || false }, () => {
  let dir, server, log;
  before(async () => {
    removeNetwork();
    makeNetwork();
    startWine();
    dir = scratch();
    log = path.join(dir, 'score.txt');
    fs.writeFileSync(log, '');
    server = await startLan(SERVER_NS, dir, WINE ? ['--lan', SERVER_IP] : ['--lan']);
  });
  after(async () => {
    try {
      if (server) await stop(server);
    } finally {
      stopWine();
      removeNetwork();
    }
  });

  test('takes the one address its namespace has, and prints its code, which decodes to it', () => {
    assert.equal(server.url, `http://${SERVER_IP}:${server.port}/phone?token=${server.token}`);
    if (!WINE) {
      assert.match(server.out(), new RegExp(`^ネットワークのアドレスはこれを使います: mus${tag} ${SERVER_IP.replaceAll('.', '\\.')}$`, 'm'));
    }
    const code = server.out().split('\n').filter(l => /^[\u2580\u2584\u2588 ]+$/.test(l)).join('\n');
    assert.ok(code.length > 0, 'a code in half blocks');
    const image = path.join(dir, 'code.pgm');
    fs.writeFileSync(image, spawnSync('python3', [path.join(path.dirname(new URL(import.meta.url).pathname), 'half_blocks.py')],
                                      { input: code }).stdout);
    const read = spawnSync('zbarimg', ['-q', '--raw', image], { encoding: 'utf8' });
    assert.equal(read.stdout.trim(), server.url);
  });

  test('on a terminal that is not UTF-8, says the address alone', async () => {
    const child = spawn('ip', inNamespace(SERVER_NS, ['serve', '--port', '0', '--lan', SERVER_IP]),
                        { cwd: dir, env: { ...environment(dir), MATCHUP_ENCODING: 'shift_jis' },
                          stdio: ['ignore', 'pipe', 'ignore'] });
    const exited = new Promise(done => child.on('exit', code => done(code)));
    const chunks = [];
    child.stdout.on('data', d => chunks.push(d));
    // The texts in Shift_JIS, as that terminal reads them.
    const said = () => new TextDecoder('shift_jis').decode(Buffer.concat(chunks)).replaceAll('\r\n', '\n');
    try {
      await until(() => said().includes('この端末はUTF-8ではないのでQRコードは表示しません'), 20000, 'the note');
      assert.match(said(), new RegExp(`^http://${SERVER_IP.replaceAll('.', '\\.')}:\\d+/phone\\?token=[A-Za-z0-9_-]+$`, 'm'));
      assert.ok(!/[\u2580\u2584\u2588]/.test(said()), 'no half blocks');
    } finally {
      child.kill('SIGINT');
      assert.equal(await exited, 0);
    }
  });

  test('refuses every route without the secret, or with another, and says who asked', async () => {
    const origin = `http://${SERVER_IP}:${server.port}`;
    for (const route of ROUTES) {
      assert.equal(phoneCurl(origin + route).status, 403, route);
      assert.equal(phoneCurl(`${origin}${route}?token=not-the-secret-not-the-secret-00`).status, 403, route);
      assert.equal(phoneCurl('-H', `Cookie: matchup_token_${server.port}=not-the-secret`, origin + route).status, 403, route);
    }
    for (const route of CHANGES) {
      assert.equal(phoneCurl('-X', 'POST', '-H', 'Content-Type: application/json', '-d', '{}', origin + route).status,
                   403, route);
    }
    // Another name for the same address is a page elsewhere that had its name resolve here.
    assert.equal(phoneCurl('-H', `Host: evil.example:${server.port}`, '-H', `X-Matchup-Token: ${server.token}`,
                           `${origin}/api/words`).status, 403);
    // The limits hold for the network as for the loopback.
    assert.equal(phoneCurl('-H', `X-Big: ${'x'.repeat(9000)}`, `${origin}/api/words`).status, 431);
    assert.equal(fs.readFileSync(log).length, 0);
    // The console's lines come in while curl waited.
    const asked = 3 * ROUTES.length + CHANGES.length + 2;
    await until(() => told(server).length >= asked, 3000, 'every request told');
    const lines = told(server);
    for (const route of [...ROUTES, ...CHANGES]) {
      assert.ok(lines.some(([from, , p, status]) => from === PHONE_IP && p === route && status === 403), route);
    }
    assert.ok(lines.some(([from, method, , status]) => from === PHONE_IP && method === '-' && status === 431));
    assert.ok(!server.err().includes(server.token), 'the console never shows the secret');
    assert.ok(!server.err().includes('not-the-secret'), 'nor the one a client tried');
  });

  test('the secret in the address becomes a cookie no script reads, and the address drops it', () => {
    const first = phoneCurl(server.url);
    assert.equal(first.status, 303);
    assert.match(first.head, /^Location: \/phone$/m);
    assert.match(first.head, new RegExp(`^Set-Cookie: matchup_token_${server.port}=${server.token}; ` +
                                        'Path=/; Max-Age=\\d+; HttpOnly; SameSite=Strict$', 'm'));
    const origin = `http://${SERVER_IP}:${server.port}`;
    const cookie = `Cookie: matchup_token_${server.port}=${server.token}`;
    assert.equal(phoneCurl('-H', cookie, `${origin}/phone`).status, 200);
    assert.equal(phoneCurl('-H', cookie, `${origin}/api/recent`).status, 200);
    // The rest of the address stays as it was.
    assert.match(phoneCurl(`${origin}/overlay?own=a&token=${server.token}&window=all`).head,
                 /^Location: \/overlay\?own=a&window=all$/m);
  });

  test('on a phone: a tap records as the command line does, the pairing stays, a record elsewhere shows',
       { skip: !driver && 'puppeteer-core or chromium is not installed' }, async () => {
    const browser = await phoneBrowser(dir);
    try {
      const page = await browser.newPage();
      const errors = [];
      page.on('pageerror', e => errors.push(e.message));
      await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
      await page.goto(server.url);
      assert.equal(page.url(), `http://${SERVER_IP}:${server.port}/phone`);
      assert.equal(await page.evaluate(() => document.cookie), '', 'HttpOnly: no script reads it');
      await page.waitForFunction(() => document.getElementById('session').textContent !== '');
      await page.tap('#own');
      await page.tap('[data-letter="a"]');
      await page.tap('[data-letter="b"]');
      await page.tap('#win');
      await page.waitForFunction(() => document.getElementById('message').textContent === '記録しました (1試合目)');
      assert.deepEqual(fs.readFileSync(log), recordedByCommandLine([['a', 'b', 'win']]));
      // Same again: one tap.
      await page.tap('#loss');
      await page.waitForFunction(() => document.getElementById('message').textContent === '記録しました (2試合目)');
      assert.deepEqual(fs.readFileSync(log), recordedByCommandLine([['a', 'b', 'win'], ['a', 'b', 'loss']]));

      // Recorded at the desk: on the phone at once.
      assert.equal(cli(['record', 'a', 'c', 'win'], dir).status, 0);
      await until(() => page.$eval('#recent li span', e => e.textContent === '3  霊夢 vs 咲夜  勝ち'), 3000,
                  'a match from the command line in the phone\'s list');
      await until(() => page.$eval('#session', e => e.textContent === '2勝 1敗 66.67%'), 3000, 'the session\'s figures');
      assert.equal(await page.$eval('#against', e => e.textContent), 'vs 魔理沙  1勝 1敗');

      // The pairing is the phone's own: kept over a reload.
      await page.reload();
      await page.waitForFunction(() => document.getElementById('recent').children.length === 3);
      assert.deepEqual(await page.$$eval('.pairing button span:last-child', s => s.map(e => e.textContent)),
                       ['霊夢', '魔理沙']);
      assert.equal(await page.$eval('#win', b => b.disabled), false);
      const dirShots = process.env.MATCHUP_SCREENSHOT_DIR;
      if (dirShots) await page.screenshot({ path: path.join(dirShots, 'matchup-serve-phone.png') });

      // Undo takes back the newest, after showing it.
      await page.tap('#undo');
      await page.waitForFunction(() => !document.getElementById('confirm').hidden);
      await page.tap('#yes');
      await page.waitForFunction(() => document.getElementById('message').textContent.startsWith('取り消しました'));
      assert.deepEqual(fs.readFileSync(log), recordedByCommandLine([['a', 'b', 'win'], ['a', 'b', 'loss']]));

      // Another site's page on the phone: none of its requests carries the cookie.
      const site = scratch();
      fs.writeFileSync(path.join(site, 'index.html'),
                       `<!DOCTYPE html><img src="http://${SERVER_IP}:${server.port}/api/recent?from=img">` +
                       `<script>fetch('http://${SERVER_IP}:${server.port}/api/report?from=fetch',` +
                       `{credentials: 'include', mode: 'no-cors'}).finally(() => { document.title = 'fetched'; });</script>`);
      const other = spawn('ip', ['netns', 'exec', PHONE_NS, 'python3', '-m', 'http.server', '--bind', PHONE_IP, '8765'],
                          { cwd: site, stdio: 'ignore' });
      try {
        await until(() => phoneCurl(`http://${PHONE_IP}:8765/`).status === 200, 5000, 'the other site is up');
        const before = told(server).length;
        await page.goto(`http://${PHONE_IP}:8765/`);
        await page.waitForFunction(() => document.title === 'fetched');
        // A link followed from there: a navigation from another site, which SameSite=Strict
        // also keeps the cookie from.
        await page.evaluate(url => { location.href = url; }, `http://${SERVER_IP}:${server.port}/phone`);
        await page.waitForFunction(() => document.body && document.body.textContent.includes('合言葉'));
        await until(() => told(server).length >= before + 3, 3000, 'the three requests told');
        const fromSite = told(server).slice(before);
        for (const p of ['/api/recent', '/api/report', '/phone']) {
          assert.deepEqual(fromSite.find(([, , each]) => each === p), [PHONE_IP, 'GET', p, 403], p);
        }
      } finally {
        other.kill();
      }
      // Opened from the phone's own bookmark, the cookie is there still.
      await page.goto(`http://${SERVER_IP}:${server.port}/phone`);
      await page.waitForFunction(() => document.getElementById('recent').children.length === 2);
      // The app itself, opened over the network, records by the same cookie.
      await page.goto(`http://${SERVER_IP}:${server.port}/`);
      await page.waitForFunction(() => document.getElementById('summary').textContent !== '');
      // The app shows the phone's address and its code, drawn by the server's QR library.
      await page.waitForSelector('#lan-code');
      assert.equal(await page.$eval('#lan-address', e => e.textContent), server.url);
      assert.ok(await page.$eval('#lan-code', e => e.getBoundingClientRect().width >= 200), 'a code large enough to scan');
      const shot = path.join(dir, 'app-code.png');
      await (await page.$('#lan-code')).screenshot({ path: shot });
      assert.equal(spawnSync('zbarimg', ['-q', '--raw', shot], { encoding: 'utf8' }).stdout.trim(), server.url);
      await page.click('[data-own="a"]');
      await page.click('[data-opponent="b"]');
      await page.click('#win');
      await page.waitForFunction(() => document.getElementById('message').textContent === '記録しました (3試合目)');
      assert.deepEqual(fs.readFileSync(log),
                       recordedByCommandLine([['a', 'b', 'win'], ['a', 'b', 'loss'], ['a', 'b', 'win']]));
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
});

describe('serve --lan refuses what it cannot listen on', { skip: reason || false }, () => {
  before(() => { removeNetwork(); makeNetwork(); startWine(); });
  after(() => { stopWine(); removeNetwork(); });

  test('no private address, an address not the machine\'s, and one that is no address', () => {
    const dir = scratch();
    fs.writeFileSync(path.join(dir, 'score.txt'), '');
    for (const [ns, args, said] of [
      ...(WINE ? [] : [[EMPTY_NS, ['--lan'],
        'ネットワークのアドレス (動いているインターフェースのプライベートIPv4) が見つかりません。--lan ADDRESS で指定して下さい\n']]),
      [SERVER_NS, ['--lan', PHONE_IP], `このアドレスで待ち受けできませんでした (このコンピューターのアドレスですか?): ${PHONE_IP}:0\n`],
      [SERVER_NS, ['--lan', 'eth0'], '--lan のアドレスは192.168.1.20のようなIPv4で指定して下さい: eth0\n'],
    ]) {
      const run = spawnSync('ip', inNamespace(ns, ['serve', '--port', '0', ...args]),
                            { cwd: dir, encoding: 'utf8', timeout: 60000, env: environment(dir) });
      assert.equal(run.status, 1, args.join(' '));
      assert.equal(run.stderr.replaceAll('\r\n', '\n'), `matchup: ${said}`, args.join(' '));
      assert.equal(run.stdout, '', args.join(' '));
    }
  });
});

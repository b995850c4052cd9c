// `matchup serve` as a player and a streaming program meet it: the app in a real browser records
// by clicks and keys and undoes, an overlay follows a record made by another process, hostile
// requests are refused while a record still goes through, and the text files are never seen
// empty or cut. Every stored byte is compared with what `matchup record` stores.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { cli, haveBrowser, holdLock, launchBrowser, rawRequest, record, scratch, startOpened,
         startServe, statusOf, stopServe, until } from './harness.mjs';

const SCREENSHOTS = process.env.MATCHUP_SCREENSHOT_DIR;
const WEB = new URL('../../serve/web/', import.meta.url);
const sleep = ms => new Promise(r => setTimeout(r, ms));

// The bytes `matchup record` stores for the same matches, in a log of its own.
function recordedByCommandLine(matches) {
  const dir = scratch();
  for (const [own, opponent, outcome] of matches) {
    assert.equal(cli(['record', own, opponent, outcome], dir).status, 0);
  }
  return fs.readFileSync(path.join(dir, 'score.txt'));
}

function commandLineJson(dir, args) {
  const run = cli(args, dir);
  assert.equal(run.status, 0, run.stderr.toString());
  return run.stdout.toString('utf8');
}

async function getText(server, route) {
  const response = await fetch(`http://127.0.0.1:${server.port}${route}`);
  return { status: response.status, text: await response.text() };
}

describe('the app', { skip: !haveBrowser() && 'chromium is not installed' }, () => {
  let puppeteer, browser, dir, server;
  before(async () => {
    puppeteer = (await import('puppeteer-core')).default;
    browser = await launchBrowser(puppeteer);
    dir = scratch();
    server = await startServe(dir);
  });
  after(async () => {
    await browser?.close();
    if (server) assert.deepEqual(await stopServe(server), { code: 0, signal: null });
  });

  test('records by clicking and by keys, the same bytes as the command line, the figures live',
       async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844 });  // a phone's width
    await page.goto(server.url);
    await page.waitForFunction(() => document.getElementById('summary').textContent !== '');
    assert.equal(await page.$eval('#summary', e => e.textContent), '全キャラ  0勝 0敗 -');

    await page.click('[data-own="a"]');
    await page.click('[data-opponent="b"]');
    await page.click('#win');
    await page.waitForFunction(() => document.getElementById('stored').textContent !== '');
    const expected = recordedByCommandLine([['a', 'b', 'win']]);
    assert.deepEqual(fs.readFileSync(path.join(dir, 'score.txt')), expected);
    // The line shown is the stored one, read back from Shift_JIS.
    const storedLine = new TextDecoder('shift_jis').decode(expected).replace(/\r\n$/, '');
    assert.equal(storedLine, '    1戦目       霊夢 vs 魔理沙      勝');
    assert.equal(await page.$eval('#stored', e => e.textContent), storedLine);
    await page.waitForFunction(() => document.getElementById('summary').textContent.includes('1勝 0敗'));
    assert.equal(await page.$eval('#summary', e => e.textContent), '霊夢  1勝 0敗 100.00%  1連勝中');
    // The chart, trend and bars: the page of `matchup html` for the same selection, its charts drawn.
    await until(async () => {
      const frame = page.frames().find(f => f.url().endsWith('/page?own=a'));
      return frame && await frame.evaluate(() => document.querySelectorAll('svg').length >= 2).catch(() => false);
    }, 5000, 'the page of the figures in the app');

    // Own character kept: a letter chooses the opponent, "l" records a loss.
    await page.keyboard.press('c');
    await page.keyboard.press('l');
    await page.waitForFunction(() => document.getElementById('summary').textContent.includes('1勝 1敗'));
    assert.deepEqual(fs.readFileSync(path.join(dir, 'score.txt')),
                     recordedByCommandLine([['a', 'b', 'win'], ['a', 'c', 'loss']]));
    const fits = await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);
    assert.ok(fits, 'the app fits a phone\'s width');
    if (SCREENSHOTS) {
      await page.setViewport({ width: 900, height: 1000 });
      await page.screenshot({ path: path.join(SCREENSHOTS, 'matchup-serve-app.png') });
    }
  });

  test('opened by --open, the app records with the token the launch code stood for', async () => {
    const opened = await startOpened();
    try {
      const page = await browser.newPage();
      await page.goto(opened.argv[0]);
      assert.equal(page.url(), `http://127.0.0.1:${opened.server.port}/#token=${opened.server.token}`);
      await page.waitForFunction(() => document.getElementById('summary').textContent !== '');
      await page.click('[data-own="a"]');
      await page.click('[data-opponent="b"]');
      await page.click('#win');
      await page.waitForFunction(() => document.getElementById('stored').textContent !== '');
      assert.deepEqual(fs.readFileSync(path.join(opened.dir, 'score.txt')),
                       recordedByCommandLine([['a', 'b', 'win']]));
      await page.close();
    } finally {
      opened.end();
    }
    assert.deepEqual(await stopServe(opened.server), { code: 0, signal: null });
  });

  test('the JSON routes are the command line\'s documents', async () => {
    for (const [route, args] of [
      ['/api/report', ['report', '--format', 'json']],
      ['/api/report?own=a&last=1', ['report', '--own', 'a', '--last', '1', '--format', 'json']],
      ['/api/report?own=%E9%AD%94%E7%90%86%E6%B2%99', ['report', '--own', 'b', '--format', 'json']],
      ['/api/matrix', ['matrix', '--format', 'json']],
      ['/api/matrix?last=1', ['matrix', '--last', '1', '--format', 'json']],
    ]) {
      const { status, text } = await getText(server, route);
      assert.equal(status, 200, route);
      assert.equal(text, commandLineJson(dir, args), route);
    }
  });

  test('the words route names the characters as the command line does, and the scripts\' tests use those words', async () => {
    const { status, text } = await getText(server, '/api/words');
    assert.equal(status, 200);
    const words = JSON.parse(text);
    const { WORDS } = await import(new URL('words_fixture.mjs', WEB));
    assert.deepEqual(words, WORDS);
    const report = JSON.parse(commandLineJson(dir, ['report', '--format', 'json']));
    assert.deepEqual(words.characters.map(c => c.name), report.opponents.map(o => o.opponent));
  });

  test('undo shows the line, asks, and takes back only that line', async () => {
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.click('#undo');
    await page.waitForSelector('#confirm.open');
    assert.equal(await page.$eval('#confirm-line', e => e.textContent),
                 '    2戦目       霊夢 vs 咲夜        負');
    await page.click('#yes');
    await page.waitForFunction(() => document.getElementById('message').textContent.startsWith('取り消しました'));
    assert.deepEqual(fs.readFileSync(path.join(dir, 'score.txt')),
                     recordedByCommandLine([['a', 'b', 'win']]));
    // A line no longer last is refused, the log left as it is.
    const stale = await fetch(`http://127.0.0.1:${server.port}/api/undo`, {
      method: 'POST', headers: { 'X-Matchup-Token': server.token },
      body: JSON.stringify({ line: '    2戦目       霊夢 vs 咲夜        負' }),
    });
    assert.equal(stale.status, 409);
    assert.deepEqual(fs.readFileSync(path.join(dir, 'score.txt')),
                     recordedByCommandLine([['a', 'b', 'win']]));
  });

  test('an overlay follows a record made by another process within 2 s', async () => {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.port}/overlay?own=a&opponent=b&window=all&size=40`);
    await page.waitForFunction(() => document.getElementById('line').textContent !== '');
    assert.equal(await page.$eval('#line', e => e.textContent), '霊夢 vs 魔理沙  1勝 0敗 100.00%');
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(background, 'rgba(0, 0, 0, 0)');
    assert.equal(cli(['record', 'a', 'b', 'loss'], dir).status, 0);
    const took = await until(() => page.$eval('#line', e => e.textContent === '霊夢 vs 魔理沙  1勝 1敗 50.00%'),
                             2000, 'the overlay shows the match recorded by the command line');
    assert.ok(took <= 2000);
    if (SCREENSHOTS) {
      await page.setViewport({ width: 800, height: 80 });
      await page.screenshot({ path: path.join(SCREENSHOTS, 'matchup-serve-overlay.png'),
                              omitBackground: true });
    }
  });

  test('a session counts the matches since "new session"', async () => {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.port}/overlay?own=all`);
    await page.waitForFunction(() => document.getElementById('line').textContent !== '');
    const reset = await fetch(`http://127.0.0.1:${server.port}/api/session`, {
      method: 'POST', headers: { 'X-Matchup-Token': server.token } });
    assert.equal(reset.status, 200);
    await until(() => page.$eval('#line', e => e.textContent === '全キャラ  0勝 0敗 -'), 2000, 'a new session');
    assert.equal((await record(server, { own: '咲夜', opponent: 'k', outcome: 'win' })).status, 200);
    await until(() => page.$eval('#line', e => e.textContent === '全キャラ  1勝 0敗 100.00%'), 2000,
                'the session\'s first match');
  });

  test('the overlay takes an opponent as own is taken, and shows what it refuses', async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 80 });
    for (const [query, status, line] of [
      ['own=A&opponent=B&window=all', 200, '霊夢 vs 魔理沙  1勝 1敗 50.00%'],
      [`own=${encodeURIComponent('霊夢')}&opponent=${encodeURIComponent('魔理沙')}&window=all`, 200,
       '霊夢 vs 魔理沙  1勝 1敗 50.00%'],
      ['own=c&window=last:1', 200, '咲夜  1勝 0敗 100.00%'],
      ['own=a&opponent=bc', 400, 'キャラはa～kか名前で指定して下さい: bc'],
      ['own=a&opponent=all', 400, 'キャラはa～kか名前で指定して下さい: all'],
      ['own=a&opponent=', 400, 'キャラはa～kか名前で指定して下さい: '],
      ['own=z', 400, '--own はa～k、名前、lかallで指定して下さい: z'],
      ['own=a&window=forever', 400, 'window はsession、today、allかlast:Nで指定して下さい: forever'],
      ['own=a&window=last:x', 400, 'window はsession、today、allかlast:Nで指定して下さい: last:x'],
    ]) {
      const response = await page.goto(`http://127.0.0.1:${server.port}/overlay?${query}`);
      assert.equal(response.status(), status, query);
      await page.waitForFunction(() => document.getElementById('line').textContent !== '');
      const shown = await page.$eval('#line', e => ({ text: e.textContent, width: e.getBoundingClientRect().width,
                                                      visibility: getComputedStyle(e).visibility }));
      assert.deepEqual(shown.text, line, query);
      assert.ok(shown.width > 0 && shown.visibility === 'visible', `${query}: the line is seen`);
    }
    if (SCREENSHOTS) {
      await page.screenshot({ path: path.join(SCREENSHOTS, 'matchup-serve-overlay-refused.png'),
                              omitBackground: true });
    }
  });

  test('an overlay line too long for its source is shrunk to fit', async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 80 });
    await page.goto(`http://127.0.0.1:${server.port}/overlay?own=a&opponent=b&window=all&size=48`);
    await page.waitForFunction(() => document.getElementById('line').textContent !== '');
    const size = () => page.$eval('#line', e => ({ font: parseFloat(getComputedStyle(e).fontSize),
                                                   right: e.getBoundingClientRect().right }));
    assert.deepEqual((await size()).font, 48);
    await page.setViewport({ width: 300, height: 80 });
    await until(async () => (await size()).font < 48, 2000, 'the line shrinks with its source');
    const narrow = await size();
    assert.ok(narrow.right <= 300, `the line ends at ${narrow.right} of 300`);
    await page.setViewport({ width: 800, height: 80 });
    await until(async () => (await size()).font === 48, 2000, 'the line grows back');
  });
});

describe('one press, one match', {
  skip: (!haveBrowser() && 'chromium is not installed') ||
        (!process.env.MATCHUP_HOLD_LOCK && 'the lock holder (tests/hold_lock) is not built'),
}, () => {
  let puppeteer, browser, dir, server, log;
  before(async () => {
    puppeteer = (await import('puppeteer-core')).default;
    browser = await launchBrowser(puppeteer);
    dir = scratch();
    log = path.join(dir, 'score.txt');
    fs.writeFileSync(log, '');
    server = await startServe(dir);
  });
  after(async () => {
    await browser?.close();
    if (server) assert.deepEqual(await stopServe(server), { code: 0, signal: null });
  });

  // The outcome buttons, and what the app says, while a record waits.
  const outcomes = page => page.evaluate(() => ({
    disabled: [document.getElementById('win').disabled, document.getElementById('loss').disabled],
    busy: document.getElementById('step-outcome').classList.contains('busy'),
    step: document.querySelector('.step.current').id,
    message: document.getElementById('message').textContent,
  }));

  test('a double click and a key pressed twice, while another process holds the lock, record one match each',
       async () => {
    const page = await browser.newPage();
    const keys = [];
    page.on('request', r => { if (r.url().endsWith('/api/record')) keys.push(r.headers()['idempotency-key']); });
    await page.goto(server.url);
    await page.waitForFunction(() => document.getElementById('summary').textContent !== '');
    await page.click('[data-own="a"]');
    for (const [number, opponent, presses, outcome] of [
      [1, () => page.click('[data-opponent="b"]'), () => page.click('#win'), 'win'],
      // The pairing stays chosen: the next match against the same opponent is one key.
      [2, async () => {}, () => page.keyboard.press('l'), 'loss'],
    ]) {
      await opponent();
      const lock = await holdLock(log);
      await presses();
      await sleep(120);
      await presses();
      // Both presses made while the first still waits: the buttons say so, the pairing stays.
      assert.deepEqual(await outcomes(page), { disabled: [true, true], busy: true, step: 'step-outcome',
                                              message: '記録しています…' }, outcome);
      if (SCREENSHOTS && number === 1) {
        await page.screenshot({ path: path.join(SCREENSHOTS, 'matchup-serve-app-busy.png') });
      }
      await sleep(300 - 120);
      await lock.release();
      await page.waitForFunction(n => document.getElementById('message').textContent === `記録しました (${n}試合目)`,
                                 {}, number);
      // Long enough for a second request, had one gone out, to be stored.
      await sleep(300);
      const matches = [['a', 'b', 'win'], ['a', 'b', 'loss']].slice(0, number);
      assert.deepEqual(fs.readFileSync(log), recordedByCommandLine(matches), outcome);
      assert.deepEqual(await outcomes(page), { disabled: [false, false], busy: false, step: 'step-outcome',
                                              message: `記録しました (${number}試合目)` }, outcome);
    }
    // One request a match, each with a key of its own as the server reads them.
    assert.equal(keys.length, 2);
    assert.ok(keys.every(k => /^[A-Za-z0-9_-]{16,64}$/.test(k)), keys.join(' '));
    assert.notEqual(keys[0], keys[1]);
  });
});

describe('the overlay\'s stream comes back', { skip: !haveBrowser() && 'chromium is not installed' }, () => {
  test('after the server refused it for too many streams, and after a restart', async () => {
    const puppeteer = (await import('puppeteer-core')).default;
    const browser = await launchBrowser(puppeteer);
    const dir = scratch();
    let server = await startServe(dir);
    const port = server.port;
    try {
      assert.equal(cli(['record', 'a', 'b', 'win'], dir).status, 0);
      // Every stream the server keeps, taken by clients that only listen.
      const streams = [];
      for (let i = 0; i < 32; i++) {
        const socket = net.connect(port, '127.0.0.1');
        socket.on('error', () => {});
        await new Promise(r => socket.once('connect', r));
        socket.write(`GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`);
        await new Promise(r => socket.once('data', r));
        streams.push(socket);
      }
      const page = await browser.newPage();
      const refused = [];
      page.on('response', r => { if (r.url().includes('/events?') && r.status() === 503) refused.push(r); });
      await page.goto(`http://127.0.0.1:${port}/overlay?own=a&opponent=b&window=all`);
      await until(() => refused.length >= 2, 5000, 'the stream refused, and refused again after a pause');
      assert.equal(await page.$eval('#line', e => e.textContent), '');
      streams.forEach(s => s.destroy());
      await until(() => page.$eval('#line', e => e.textContent === '霊夢 vs 魔理沙  1勝 0敗 100.00%'), 10000,
                  'the overlay once a stream is free');

      // The server stopped, a match recorded meanwhile, the server started again on its port.
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
      assert.equal(cli(['record', 'a', 'b', 'loss'], dir).status, 0);
      server = await startServe(dir, ['--port', String(port)]);
      assert.equal(server.port, port);
      await until(() => page.$eval('#line', e => e.textContent === '霊夢 vs 魔理沙  1勝 1敗 50.00%'), 10000,
                  'the overlay after the restart');
    } finally {
      await browser.close();
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    }
  });
});

describe('doors that stay shut', () => {
  let dir, server, log;
  before(async () => {
    dir = scratch();
    server = await startServe(dir);
    log = path.join(dir, 'score.txt');
  });
  after(async () => {
    if (server) assert.deepEqual(await stopServe(server), { code: 0, signal: null });
  });

  const post = (host, token, extra = '', body = '{"own":"a","opponent":"b","outcome":"win"}') =>
    `POST /api/record HTTP/1.1\r\nHost: ${host}\r\n${token ? `X-Matchup-Token: ${token}\r\n` : ''}` +
    `${extra}Content-Type: application/json\r\nContent-Length: ${Buffer.byteLength(body)}\r\n` +
    `Connection: close\r\n\r\n${body}`;
  const get = (target, host) => `GET ${target} HTTP/1.1\r\nHost: ${host}\r\nConnection: close\r\n\r\n`;

  test('hostile requests are refused and change nothing', async () => {
    const own = `127.0.0.1:${server.port}`;
    const cases = [
      ['another host (DNS rebinding)', () => get('/', `attacker.example:${server.port}`), 403],
      ['the right name on another port', () => get('/', '127.0.0.1:1'), 403],
      ['no Host at all', () => `GET / HTTP/1.1\r\nConnection: close\r\n\r\n`, 403],
      ['two Hosts, both its own', () => `GET / HTTP/1.1\r\nHost: ${own}\r\nHost: ${own}\r\nConnection: close\r\n\r\n`, 400],
      ['two Hosts, one elsewhere', () => post(own, server.token, `Host: attacker.example:${server.port}\r\n`), 400],
      ['a record without the token', () => post(own, null), 403],
      ['a record with a wrong token', () => post(own, 'A'.repeat(server.token.length)), 403],
      ['a record from another page', () => post(own, server.token, 'Origin: http://attacker.example\r\n'), 403],
      ['a record by GET', () => get('/api/record?own=a&opponent=b&outcome=win', own), 405],
      ['undo by GET', () => get('/api/undo', own), 405],
      ['the log by name', () => get('/score.txt', own), 404],
      ['the log by traversal', () => get('/../score.txt', own), 404],
      ['the log by encoded traversal', () => get('/%2e%2e/score.txt', own), 404],
      ['a header too large', () => `GET / HTTP/1.1\r\nHost: ${own}\r\nX-Big: ${'x'.repeat(20000)}\r\n\r\n`, 431],
      ['a body too large', () => post(own, server.token, '', '{"own":"' + 'a'.repeat(10000) + '"}'), 413],
      ['a body that is no JSON', () => post(own, server.token, '', 'own=a&opponent=b'), 400],
      ['a character that does not exist', () => post(own, server.token, '', '{"own":"z","opponent":"b","outcome":"win"}'), 400],
      ['an outcome that does not exist', () => post(own, server.token, '', '{"own":"a","opponent":"b","outcome":"draw"}'), 400],
      ['garbage bytes', () => Buffer.from([0x00, 0xff, 0x1a, 0x0d, 0x0a, 0x0d, 0x0a, 0x80, 0x81]), 400],
      ['a request line cut short', () => 'GET /\r\n\r\n', 400],
    ];
    for (const [what, bytes, status] of cases) {
      const response = await rawRequest(server.port, bytes());
      assert.equal(statusOf(response), status, what);
      assert.equal(fs.existsSync(log), false, `${what}: no log made`);
    }
  });

  test('the pages and their files are served as they are, scripts only from this server', async () => {
    const pages = "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; " +
                  "frame-src 'self'; frame-ancestors 'self'";
    for (const [route, file, type, policy] of [
      ['/', 'app.html', 'text/html; charset=utf-8', pages],
      ['/overlay', 'overlay.html', 'text/html; charset=utf-8', pages],
      ['/app.js', 'app.js', 'text/javascript; charset=utf-8', null],
      ['/events.js', 'events.js', 'text/javascript; charset=utf-8', null],
      ['/session.js', 'session.js', 'text/javascript; charset=utf-8', null],
      ['/overlay.js', 'overlay.js', 'text/javascript; charset=utf-8', null],
      ['/streaming.js', 'streaming.js', 'text/javascript; charset=utf-8', null],
      ['/app.css', 'app.css', 'text/css; charset=utf-8', null],
      ['/overlay.css', 'overlay.css', 'text/css; charset=utf-8', null],
      ['/phone', 'phone.html', 'text/html; charset=utf-8', pages],
      ['/phone.js', 'phone.js', 'text/javascript; charset=utf-8', null],
      ['/phone.css', 'phone.css', 'text/css; charset=utf-8', null],
      ['/lan.js', 'lan.js', 'text/javascript; charset=utf-8', null],
      ['/press_key.js', 'press_key.js', 'text/javascript; charset=utf-8', null],
      ['/one_press.js', 'one_press.js', 'text/javascript; charset=utf-8', null],
    ]) {
      const response = await fetch(`http://127.0.0.1:${server.port}${route}`);
      assert.equal(response.status, 200, route);
      assert.equal(response.headers.get('content-type'), type, route);
      assert.equal(response.headers.get('content-security-policy'), policy, route);
      assert.equal(response.headers.get('x-content-type-options'), 'nosniff', route);
      assert.deepEqual(Buffer.from(await response.arrayBuffer()), fs.readFileSync(new URL(file, WEB)), route);
    }
    const figures = await fetch(`http://127.0.0.1:${server.port}/page`);
    assert.equal(figures.headers.get('content-security-policy'),
                 "default-src 'none'; style-src 'unsafe-inline'; img-src data:; frame-ancestors 'self'");
    // A test file beside them is no page.
    assert.equal((await fetch(`http://127.0.0.1:${server.port}/app_test.mjs`)).status, 404);
  });

  test('a port already taken ends the second server with status 1, saying so and how to choose another', () => {
    const run = cli(['serve', '--port', String(server.port)], scratch());
    assert.equal(run.status, 1);
    assert.equal(run.stdout.length, 0);
    const lines = run.stderr.toString('utf8').split('\n');
    assert.equal(lines.length, 3);
    assert.match(lines[0], new RegExp(`: ${server.port}$`));
    assert.match(lines[1], /^matchup: .*--port N .*\(0.*\)$/);
  });

  test('slow and idle clients do not hold up a record', async () => {
    // More connections than the server keeps, each sending its request a byte at a time.
    const sockets = [];
    for (let i = 0; i < 80; i++) {
      const socket = net.connect(server.port, '127.0.0.1');
      socket.on('error', () => {});
      socket.write('GET / HTTP/1.1\r\nHo');
      sockets.push(socket);
    }
    const drip = setInterval(() => sockets.forEach(s => s.writable && s.write('x')), 200);
    await new Promise(r => setTimeout(r, 300));
    try {
      const answer = await record(server, { own: 'a', opponent: 'b', outcome: 'win' });
      assert.equal(answer.status, 200);
      assert.equal(answer.body.number, 1);
      assert.deepEqual(fs.readFileSync(log), recordedByCommandLine([['a', 'b', 'win']]));
    } finally {
      clearInterval(drip);
      sockets.forEach(s => s.destroy());
    }
    // Still serving after all of it.
    assert.equal((await getText(server, '/api/report')).status, 200);
  });
});

test('--open answers while the browser runs, and gives it a code good once, never the token',
     async () => {
  const { dir, server, argv, end } = await startOpened();
  try {
    const answer = await fetch(`http://127.0.0.1:${server.port}/api/report`,
                               { signal: AbortSignal.timeout(5000) });
    assert.equal(answer.status, 200);
    assert.equal(argv.length, 1);
    assert.match(argv[0], new RegExp(`^http://127\\.0\\.0\\.1:${server.port}/\\?launch=[A-Za-z0-9_-]{32}$`));
    assert.ok(!argv[0].includes(server.token));
    const first = await fetch(argv[0], { redirect: 'manual' });
    assert.equal(first.status, 303);
    assert.equal(first.headers.get('location'), `/#token=${server.token}`);
    for (const again of [argv[0], argv[0].replace(/.$/, c => (c === 'A' ? 'B' : 'A'))]) {
      const refused = await fetch(again, { redirect: 'manual' });
      assert.equal(refused.status, 410);
      assert.match(await refused.text(), /1回だけです。matchup serve を起動した画面に表示されたアドレスを開いて下さい/);
    }
    // The browser took nothing of the server's: its port is free for the next one at once.
    assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    const next = await startServe(dir, ['--port', String(server.port)]);
    assert.equal(next.port, server.port);
    assert.deepEqual(await stopServe(next), { code: 0, signal: null });
  } finally {
    end();
  }
});

describe('the text files', () => {
  test('are never seen empty or cut while matches are recorded', async () => {
    const dir = scratch();
    const files = path.join(dir, 'overlay-text');
    fs.mkdirSync(files);
    const server = await startServe(dir, ['--files', files]);
    const shapes = {
      'session.txt': /^\d+勝 \d+敗 (\d+\.\d\d%|-)$/,
      'total.txt': /^\d+勝 \d+敗 (\d+\.\d\d%|-)$/,
      'last_match.txt': /^(-|\S+ vs \S+ (勝ち|負け))$/,
      'streak.txt': /^(-|\d+(連勝|連敗))$/,
      'versus.txt': /^(-|\S+ vs \S+  \d+勝 \d+敗 (\d+\.\d\d%|-))$/,
    };
    let reads = 0;
    let recording = true;
    const reader = (async () => {
      while (recording) {
        for (const [name, shape] of Object.entries(shapes)) {
          const text = fs.readFileSync(path.join(files, name), 'utf8');
          assert.match(text, shape, `${name} read as ${JSON.stringify(text)}`);
          reads++;
        }
        await new Promise(r => setImmediate(r));
      }
    })();
    for (let i = 0; i < 30; i++) {
      assert.equal((await record(server, { own: 'b', opponent: 'c', outcome: i % 3 ? 'win' : 'loss' })).status, 200);
    }
    await until(() => fs.readFileSync(path.join(files, 'total.txt'), 'utf8') === '20勝 10敗 66.67%', 2000,
                'the files show the last record');
    recording = false;
    await reader;
    assert.ok(reads > 100, `the loop read the files ${reads} times`);
    const read = name => fs.readFileSync(path.join(files, name), 'utf8');
    assert.equal(read('session.txt'), '20勝 10敗 66.67%');
    assert.equal(read('last_match.txt'), '魔理沙 vs 咲夜 勝ち');
    assert.equal(read('streak.txt'), '2連勝');
    assert.equal(read('versus.txt'), '魔理沙 vs 咲夜  20勝 10敗 66.67%');
    assert.deepEqual(await stopServe(server), { code: 0, signal: null });
  });

  test('never go onto the log', () => {
    const dir = scratch();
    const run = cli(['serve', '--port', '0', '--log', path.join(dir, 'total.txt'), '--files', dir], dir);
    assert.equal(run.status, 1);
    assert.equal(fs.existsSync(path.join(dir, 'total.txt')), false);
  });
});

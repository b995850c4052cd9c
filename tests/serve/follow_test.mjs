// The log followed while the player's editor saves it, as `matchup serve` meets it: after every
// way an editor saves (in place at the same size, shorter or longer, truncated and written again,
// a new file renamed over it, or in place with its time set back), and after the record that
// follows, the events carry the figures `matchup report --format json` gives for the same log,
// and so do the text files. A log saved in UTF-16 is refused as the command line refuses it:
// the events and the overlay say so, the text files keep their last figures.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { cli, haveBrowser, launchBrowser, logLines, openEvents, saveInPlace, saveInPlaceKeepingTime,
         scratch, startServe, stopServe, turned, until } from './harness.mjs';

function reportJson(dir) {
  const run = cli(['report', '--format', 'json'], dir);
  assert.equal(run.status, 0, run.stderr.toString());
  return JSON.parse(run.stdout.toString('utf8'));
}

const same = (a, b) => { try { assert.deepEqual(a, b); return true; } catch { return false; } };

function totalText(report) {
  const t = report.total;
  return `${t.wins}勝 ${t.losses}敗 ${t.rate === null ? '-' : t.rate + '%'}`;
}

// The command line's message for a log in UTF-16, as it says it on stderr, without the path.
function utf16Message(dir) {
  const run = cli(['report'], dir);
  assert.equal(run.status, 1);
  return run.stderr.toString('utf8').replace(/^score\.txt: /, '').trim();
}

function writeRecords(dir, count) {
  for (let i = 0; i < count; i++) {
    assert.equal(cli(['record', 'abc'[i % 3], 'bdfhk'[i % 5], i % 4 ? 'win' : 'loss'], dir).status, 0);
  }
}

function utf16Of(log) {
  return Buffer.concat([Buffer.from([0xff, 0xfe]),
                        Buffer.from(new TextDecoder('shift_jis').decode(fs.readFileSync(log)), 'utf16le')]);
}

describe('an editor saves the log while serve follows it', () => {
  let dir, log, files, server, stream;
  before(async () => {
    dir = scratch();
    log = path.join(dir, 'score.txt');
    files = path.join(dir, 'files');
    fs.mkdirSync(files);
    writeRecords(dir, 12);
    // No looks in doubt after a change: each save must show in the file's identity, size or
    // times (what shows in none of them is the follower's unit tests').
    server = await startServe(dir, ['--files', files], { ...process.env, MATCHUP_FOLLOW_DOUBT_MS: '0' });
    stream = openEvents(server);
    await until(() => stream.events.length > 0, 5000, 'the first event');
  });
  after(async () => {
    await stream?.close();
    if (server) assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    fs.rmSync(dir, { recursive: true, force: true });
  });

  // The events and total.txt come to the command line's figures of the log as it now is.
  async function expectFollowed(what) {
    const expected = reportJson(dir);
    await until(() => same(stream.latest(), expected), 3000, `the events after ${what}`);
    await until(() => fs.readFileSync(path.join(files, 'total.txt'), 'utf8') === totalText(expected),
                3000, `total.txt after ${what}`);
  }

  const saves = [
    ['saved in place, the same size, match 5 turned', () => saveInPlace(log, turned(log, 5))],
    ['saved in place shorter, match 2 taken out',
     () => saveInPlace(log, Buffer.concat(logLines(log).filter((_, i) => i !== 1)))],
    ['saved in place longer, a note in match 3',
     () => {
       const lines = logLines(log);
       lines[2] = Buffer.concat([lines[2].subarray(0, lines[2].length - 2), Buffer.from(' memo\r\n')]);
       saveInPlace(log, Buffer.concat(lines));
     }],
    ['truncated and written again, match 4 turned', () => fs.writeFileSync(log, turned(log, 4))],
    ['a new file renamed over it, match 6 turned',
     () => { fs.writeFileSync(log + '.new', turned(log, 6)); fs.renameSync(log + '.new', log); }],
    ['saved in place, match 7 turned, its modification time set back',
     () => saveInPlaceKeepingTime(log, turned(log, 7))],
  ];
  for (const [what, save] of saves) {
    test(`${what}, then a record`, async () => {
      save();
      await expectFollowed(what);
      assert.equal(cli(['record', 'a', 'b', 'loss'], dir).status, 0);
      await expectFollowed(`${what} and a record`);
    });
  }

  test('saved in place with a match turned and a record at once', async () => {
    saveInPlace(log, turned(log, 8));
    assert.equal(cli(['record', 'c', 'k', 'win'], dir).status, 0);
    await expectFollowed('a save and a record together');
  });
});

describe('a log in UTF-16', () => {
  test('is refused at the start and while serving: the events and the overlay say so, the ' +
       'text files keep their last figures', async () => {
    const dir = scratch();
    const log = path.join(dir, 'score.txt');
    const files = path.join(dir, 'files');
    fs.mkdirSync(files);
    writeRecords(dir, 6);
    const shiftJis = fs.readFileSync(log);
    fs.writeFileSync(log, utf16Of(log));
    const message = utf16Message(dir);
    assert.match(message, /UTF-16/);
    const server = await startServe(dir, ['--files', files]);
    // The overlay where a browser can be driven; the events and the files in any case.
    const puppeteer = haveBrowser() ? await import('puppeteer-core').catch(() => null) : null;
    const browser = puppeteer ? await launchBrowser(puppeteer.default) : null;
    const stream = openEvents(server);
    try {
      await until(() => stream.events.length > 0, 5000, 'the first event');
      assert.deepEqual(stream.latest(), { error: message });
      await until(() => server.stderr().includes(message), 2000, 'the message on the console');
      // Never figures of nothing: no text file says 0勝 0敗.
      assert.deepEqual(fs.readdirSync(files), []);
      const report = await fetch(`http://127.0.0.1:${server.port}/api/report`);
      assert.equal((await report.json()).error, message);
      let overlay;
      if (browser) {
        overlay = await browser.newPage();
        await overlay.goto(`http://127.0.0.1:${server.port}/overlay?own=all&window=all`);
        await overlay.waitForFunction(() => document.getElementById('line').textContent !== '');
        assert.equal(await overlay.$eval('#line', e => e.textContent), message);
      }

      // Saved again in Shift_JIS: the figures come.
      fs.writeFileSync(log, shiftJis);
      const expected = reportJson(dir);
      await until(() => same(stream.latest(), expected), 3000, 'the figures once saved in Shift_JIS');
      await until(() => fs.existsSync(path.join(files, 'total.txt')), 3000, 'the text files');
      const texts = Object.fromEntries(fs.readdirSync(files).map(n => [n, fs.readFileSync(path.join(files, n), 'utf8')]));
      assert.equal(texts['total.txt'], totalText(expected));
      if (overlay) {
        const figures = `全キャラ  ${totalText(expected)}`;
        await until(() => overlay.$eval('#line', (e, want) => e.textContent === want, figures),
                    3000, 'the overlay shows the figures');
      }

      // Saved in UTF-16 while serving: the message again, the files as they were.
      fs.writeFileSync(log, utf16Of(log));
      await until(() => same(stream.latest(), { error: message }), 3000, 'the message in the events');
      if (overlay) {
        await until(() => overlay.$eval('#line', e => e.textContent).then(t => t === message), 3000,
                    'the message in the overlay');
      }
      const record = await fetch(`http://127.0.0.1:${server.port}/api/record`, {
        method: 'POST', headers: { 'X-Matchup-Token': server.token },
        body: JSON.stringify({ own: 'a', opponent: 'b', outcome: 'win' }) });
      assert.equal((await record.json()).error, message);
      await new Promise(r => setTimeout(r, 600));  // looks enough to have written the files
      for (const [name, text] of Object.entries(texts)) {
        assert.equal(fs.readFileSync(path.join(files, name), 'utf8'), text, name);
      }
      assert.deepEqual(stream.latest(), { error: message });
    } finally {
      await stream.close();
      await browser?.close();
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});

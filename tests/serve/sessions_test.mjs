// `matchup serve` and the dates beside the log, as a player meets them under a set clock
// (faketime): the windows of today and of the session, with what they chose and how many matches
// had no date, followed at once by the events and the text files after a record or a mark; the
// session mark and its undo kept across a restart; the windows after every step of a random run
// of records, undos, marks, edits and midnights equal to `matchup report --session` and
// `--today`; a match whose date cannot be kept stored all the same and said so; and the app's
// mark, asked first and taken back, in a browser.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { cli, haveBrowser, launchBrowser, openEvents, record, saveInPlace, scratch, startServe,
         stopServe, turned, until } from './harness.mjs';

const have = tool => spawnSync('sh', ['-c', `command -v ${tool}`]).status === 0;
// Why a test cannot run here; under CI, where every test must run, none, so that it fails.
const missing = (present, why) => !present && !process.env.CI && why;
const SCREENSHOTS = process.env.MATCHUP_SCREENSHOT_DIR;
const FAKETIME = '/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1';
const noClock = missing(fs.existsSync(FAKETIME), 'faketime is not installed (faketime)') ||
    (process.env.MATCHUP_SANITIZED === '1' && 'faketime cannot be preloaded ahead of the sanitizer') ||
    (process.env.MATCHUP_WRAPPER && 'faketime sets the clock of a native build only');
const ZONE = 'Asia/Tokyo';
// The clock at `time` (local, in ZONE), running on from there: a server's timers go on.
const clockAt = time => ({ ...process.env, TZ: ZONE, LD_PRELOAD: FAKETIME, FAKETIME: `@${time}` });

// `matchup ARGS` in `dir` with the clock at `time`.
function cliAt(time, args, dir) {
  const run = spawnSync(process.env.MATCHUP_EXE, args, { cwd: dir, env: clockAt(time), encoding: 'buffer' });
  if (run.error) throw run.error;
  return run;
}

function recordAt(dir, time, own, opponent, outcome) {
  const run = cliAt(time, ['record', own, opponent, outcome], dir);
  assert.equal(run.status, 0, run.stderr.toString());
}

const tally = report => `${report.total.wins}-${report.total.losses}`;

async function post(server, route, body) {
  const response = await fetch(`http://127.0.0.1:${server.port}${route}`, {
    method: 'POST',
    headers: { 'X-Matchup-Token': server.token, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  return { status: response.status, body: await response.json() };
}

// A log of two undated matches, an evening yesterday and two sittings today (morning and
// afternoon, more than three hours apart): 2026-12-25 in Tokyo.
function dayOfMatches() {
  const dir = scratch();
  recordAt(dir, '2026-12-24 08:00:00', 'a', 'b', 'win');
  recordAt(dir, '2026-12-24 08:01:00', 'a', 'c', 'win');
  fs.rmSync(path.join(dir, 'score.meta.txt'));  // a log from before the dates: those two undated
  recordAt(dir, '2026-12-24 20:00:00', 'a', 'b', 'loss');
  recordAt(dir, '2026-12-24 20:10:00', 'b', 'c', 'win');
  recordAt(dir, '2026-12-25 09:00:00', 'a', 'd', 'win');
  recordAt(dir, '2026-12-25 09:05:00', 'a', 'e', 'loss');
  recordAt(dir, '2026-12-25 14:00:00', 'c', 'b', 'win');
  recordAt(dir, '2026-12-25 14:05:00', 'a', 'b', 'win');
  return dir;
}

describe('the windows chosen by date', { skip: noClock }, () => {
  test('today and the session say what they chose, follow a record and a mark at once, and keep the mark across a restart',
       async () => {
    const dir = dayOfMatches();
    const files = path.join(dir, 'text');
    let server = await startServe(dir, ['--files', files], clockAt('2026-12-25 15:00:00'));
    try {
      const session = openEvents(server, 'own=all&window=session');
      const today = openEvents(server, 'own=all&window=today');
      const ownToday = openEvents(server, 'own=a&window=today');
      await until(() => session.latest() && today.latest() && ownToday.latest(), 3000, 'the first events');
      assert.equal(tally(session.latest()), '2-0');
      assert.deepEqual(session.latest().chosen,
                       { window: 'session', since: null, until: null,
                         session: { number: 1, start: '2026-12-25T14:00:00+09:00', matches: 2 },
                         undated: 2 });
      assert.equal(tally(today.latest()), '3-1');
      assert.deepEqual(today.latest().chosen,
                       { window: 'today', since: '2026-12-25', until: '2026-12-25', session: null,
                         undated: 2 });
      assert.equal(tally(ownToday.latest()), '2-1');
      const sessionFile = () => fs.readFileSync(path.join(files, 'session.txt'), 'utf8');
      assert.equal(sessionFile(), '2勝 0敗 100.00%');

      // A record within three hours of the last: the same session, and today.
      assert.equal((await record(server, { own: 'a', opponent: 'f', outcome: 'loss' })).status, 200);
      await until(() => tally(session.latest()) === '2-1' && tally(today.latest()) === '3-2', 2000,
                  'the record in both windows');
      assert.equal(sessionFile(), '2勝 1敗 66.67%');

      // A mark: the session is empty until the next match, which begins it.
      const mark = await post(server, '/api/session', {});
      assert.equal(mark.status, 200, JSON.stringify(mark.body));
      assert.match(mark.body.mark, /^2026-12-25T15:\d\d:\d\d\+09:00$/);
      await until(() => tally(session.latest()) === '0-0', 2000, 'the mark');
      assert.equal(tally(today.latest()), '3-2', 'a mark changes no day');
      assert.equal(sessionFile(), '0勝 0敗 -');
      // The mark has begun the latest session for every reading: the events, the page and the
      // command line's report name it, empty, from the mark on; the one before is the second.
      assert.deepEqual(session.latest().chosen.session, { number: 1, start: mark.body.mark, matches: 0 });
      const markShown = `${mark.body.mark.slice(0, 10)} ${mark.body.mark.slice(11, 16)}`;
      const emptyPage = await (await fetch(`http://127.0.0.1:${server.port}/page?own=all&window=session`)).text();
      assert.match(emptyPage, new RegExp(`<span class="counted">最新のセッション \\(${markShown}～\\)の全試合中 0試合 \\(日付のない2試合を除く\\)</span>`));
      const reported = nth => JSON.parse(cliAt('2026-12-25 15:10:00', ['report', '--session', String(nth), '--format', 'json'], dir).stdout);
      assert.equal(tally(reported(1)), '0-0');
      assert.deepEqual(reported(1).chosen.session,
                       { nth: 1, gap: 10800, sessions: 4, start: mark.body.mark, end: null, first_line: null, last_line: null });
      assert.equal(tally(reported(2)), '2-1');
      assert.equal(reported(2).chosen.session.start, '2026-12-25T14:00:00+09:00');
      assert.equal((await record(server, { own: 'b', opponent: 'g', outcome: 'win' })).status, 200);
      await until(() => tally(session.latest()) === '1-0', 2000, 'the first match after the mark');
      assert.equal(session.latest().chosen.session.matches, 1);
      // A match recorded by another program is followed the same way.
      recordAt(dir, '2026-12-25 15:30:00', 'b', 'h', 'loss');
      await until(() => tally(session.latest()) === '1-1', 3000, 'the command line\'s record');

      // Against each opponent too: the session is b's win over g and loss to h.
      const against = Object.fromEntries(session.latest().opponents.map(o => [o.opponent, `${o.wins}-${o.losses}`]));
      assert.deepEqual(against, { 霊夢: '0-0', 魔理沙: '0-0', 咲夜: '0-0', アリス: '0-0', パチュリー: '0-0',
                                  妖夢: '0-0', レミリア: '1-0', 幽々子: '0-1', 紫: '0-0', 萃香: '0-0', 美鈴: '0-0' });
      for (const e of [session, today, ownToday]) await e.close();
    } finally {
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    }

    // Started again: the mark was kept beside the log, so the session is where it was.
    server = await startServe(dir, [], clockAt('2026-12-25 16:00:00'));
    try {
      const session = openEvents(server, 'own=all&window=session');
      await until(() => session.latest(), 3000, 'the first event after the restart');
      assert.equal(tally(session.latest()), '1-1');
      // The page of the same window names what it chose, and has the days and the sessions.
      const page = await (await fetch(`http://127.0.0.1:${server.port}/page?own=all&window=session`)).text();
      assert.match(page, /<span class="counted">最新のセッション \(2026-12-25 15:\d\d～15:30\)の全試合中 2試合 \(日付のない2試合を除く\)<\/span>/);
      assert.match(page, /<g class="period" data-from="2026-12-25" data-wins="1" data-losses="1">/);
      assert.match(page, /<tr data-session="1" data-start="2026-12-25T15:\d\d:\d\d\+09:00"><td>1<\/td><td>2026-12-25 15:\d\d<\/td><td>2<\/td><td>1-1<\/td>/);
      const wrongPage = await fetch(`http://127.0.0.1:${server.port}/page?own=all&window=week`);
      assert.equal(wrongPage.status, 400);
      // Taken back: the session it split is one again.
      const facts = fs.readFileSync(path.join(dir, 'score.meta.txt'), 'utf8');
      const written = facts.match(/^session\t(.*)$/m)[1];
      const wrong = await post(server, '/api/session/undo', { mark: '2026-12-25T10:00:00+09:00' });
      assert.equal(wrong.status, 409, 'only the latest mark, as the page saw it');
      const undo = await post(server, '/api/session/undo', { mark: written });
      assert.equal(undo.status, 200, JSON.stringify(undo.body));
      assert.deepEqual(undo.body, { mark: written });
      await until(() => tally(session.latest()) === '3-2', 2000, 'the session whole again');
      assert.doesNotMatch(fs.readFileSync(path.join(dir, 'score.meta.txt'), 'utf8'), /^session\t/m);
      const again = await post(server, '/api/session/undo', { mark: written });
      assert.equal(again.status, 409, 'nothing left to take back');
      await session.close();
    } finally {
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    }
  });

  test('today moves on at midnight with nothing recorded, and the overlay takes both windows', async () => {
    const dir = dayOfMatches();
    // Half a minute before midnight: the day ends while the stream is open.
    const server = await startServe(dir, [], clockAt('2026-12-25 23:59:57'));
    try {
      const today = openEvents(server, 'own=all&window=today');
      await until(() => today.latest(), 3000, 'the first event');
      assert.equal(tally(today.latest()), '3-1');
      await until(() => tally(today.latest()) === '0-0', 8000, 'a new day');
      assert.deepEqual(today.latest().chosen.since, '2026-12-26');
      await today.close();
      // The overlay's own figures over both windows: a has no match today yet, and one win in the
      // session.
      for (const [window, wins, losses] of [['today', 0, 0], ['session', 1, 0]]) {
        const response = await fetch(`http://127.0.0.1:${server.port}/api/overlay?own=a&window=${window}`);
        assert.equal(response.status, 200);
        const { events } = await response.json();
        assert.match(events, new RegExp(`[?&]window=${window}(&|$)`));
        const stream = openEvents(server, events.slice(events.indexOf('?') + 1), events.slice(0, events.indexOf('?')));
        await until(() => stream.latest(), 3000, `the overlay's ${window}`);
        assert.deepEqual([stream.latest().wins, stream.latest().losses], [wins, losses], window);
        assert.deepEqual([stream.latest().session.wins, stream.latest().session.losses], [1, 0]);
        await stream.close();
      }
      const refused = await fetch(`http://127.0.0.1:${server.port}/api/overlay?own=a&window=yesterday`);
      assert.equal(refused.status, 400);
      assert.match((await refused.json()).error, /session、today、allかlast:N/);
    } finally {
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    }
  });
});

describe('serve\'s windows against the command line', { skip: noClock }, () => {
  // The clock as libfaketime reads it from a file at every call, standing still between steps;
  // the server's timers run on the real monotonic clock.
  const clockText = at => new Date((at + 9 * 3600) * 1000).toISOString().slice(0, 19).replace('T', ' ');

  test('after every step of a random run, the session and today are `matchup report`\'s', async () => {
    const dir = scratch();
    const clock = path.join(scratch(), 'clock');
    let now = Date.parse('2026-12-25T08:00:00+09:00') / 1000;
    fs.writeFileSync(clock, clockText(now));
    const env = { ...process.env, TZ: ZONE, LD_PRELOAD: FAKETIME, FAKETIME_TIMESTAMP_FILE: clock,
                  FAKETIME_NO_CACHE: '1', FAKETIME_DONT_FAKE_MONOTONIC: '1' };
    const server = await startServe(dir, [], env);
    let seed = 26;
    const random = n => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return Math.floor(seed / 65536) % n;
    };
    const letters = 'abcdefghijk';
    const log = path.join(dir, 'score.txt');
    const facts = path.join(dir, 'score.meta.txt');
    const lines = () => fs.existsSync(log) ? fs.readFileSync(log).toString('latin1').split('\n').length - 1 : 0;
    // The report's members apart from what was chosen, and what was chosen as both name it.
    const figures = report => { const { chosen, ...rest } = report; return rest; };
    const choice = (chosen, fromServer) => fromServer
      ? { since: chosen.since, until: chosen.until, start: chosen.session?.start ?? null, undated: chosen.undated }
      : { since: chosen.since, until: chosen.until, start: chosen.session?.start ?? null,
          undated: chosen.undated_left_out };
    try {
      for (let step = 0; step < 40; ++step) {
        const kind = random(10);
        let what;
        if (kind < 5) {
          now += random(4) === 0 ? 3 * 3600 + random(3600) : 60 + random(900);
          const args = ['record', letters[random(11)], letters[random(11)], random(2) ? 'win' : 'loss'];
          if (random(3) === 0) args.push('--vs', 'たろう');
          what = args.join(' ');
          assert.equal(cliAt(clockText(now), args, dir).status, 0, what);
        } else if (kind === 5) {
          what = 'undo';
          cliAt(clockText(now), ['undo', '--yes'], dir);
        } else if (kind === 6) {
          what = 'a session mark';
          now += 60;
          fs.writeFileSync(clock, clockText(now));
          const mark = await post(server, '/api/session', {});
          assert.equal(mark.status, 200, JSON.stringify(mark.body));
        } else if (kind === 7 && fs.existsSync(facts)) {
          what = 'a record deleted from the facts file by hand';
          const kept = fs.readFileSync(facts, 'utf8').split('\n');
          const records = kept.map((l, i) => /^\d/.test(l) ? i : -1).filter(i => i >= 0);
          if (records.length > 0) kept.splice(records[random(records.length)], 1);
          fs.writeFileSync(facts, kept.join('\n'));
        } else if (kind === 8 && lines() > 0) {
          what = 'an outcome turned by hand';
          saveInPlace(log, turned(log, 1 + random(lines())));
        } else if (kind === 9) {
          what = 'midnight';
          now = Math.floor((now + 9 * 3600) / 86400 + 1) * 86400 - 9 * 3600 + 9 * 3600;
        } else {
          what = 'nothing';
        }
        fs.writeFileSync(clock, clockText(now));
        for (const [window, flag] of [['session', '--session'], ['today', '--today']]) {
          const run = cliAt(clockText(now), ['report', flag, '--format', 'json'], dir);
          assert.equal(run.status, 0, run.stderr.toString());
          const want = JSON.parse(run.stdout);
          let served;
          try {
            await until(async () => {
              served = await (await fetch(`http://127.0.0.1:${server.port}/api/report?own=all&window=${window}`)).json();
              return JSON.stringify([figures(served), choice(served.chosen, true)]) ===
                     JSON.stringify([figures(want), choice(want.chosen, false)]);
            }, 3000, `step ${step}, ${what}: ${window}`);
          } catch (error) {
            assert.deepEqual([figures(served), choice(served.chosen, true)],
                             [figures(want), choice(want.chosen, false)], `step ${step}, ${what}: ${window}`);
            throw error;
          }
        }
      }
    } finally {
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    }
  });
});

// The bytes `matchup record` stores for the same matches, in a log of its own.
function recordedByCommandLine(matches) {
  const dir = scratch();
  for (const [own, opponent, outcome] of matches) {
    assert.equal(cli(['record', own, opponent, outcome], dir).status, 0);
  }
  return fs.readFileSync(path.join(dir, 'score.txt'));
}

describe('a match whose date cannot be kept', () => {
  // Each way the facts file refuses a record: a folder in its place, and a full disk under it.
  const ways = [
    { what: 'a folder where the facts file goes', reason: 'Is a directory',
      plant: dir => fs.mkdirSync(path.join(dir, 'score.meta.txt')), tracer: () => [] },
    { what: 'a disk that fills up under the facts file', reason: 'No space left on device',
      skip: missing(have('strace'), 'strace is not installed (strace)') ||
            (process.env.MATCHUP_WRAPPER && 'strace injects errors into a native build only'),
      plant: dir => fs.writeFileSync(path.join(dir, 'score.meta.txt'), '# matchup facts 1\n'),
      tracer: dir => ['strace', '-f', '-qq', '-o', '/dev/null', '-P', path.join(dir, 'score.meta.txt'),
                      '-e', 'inject=write:error=ENOSPC'] },
  ];
  for (const way of ways) {
    test(`is stored and said so: ${way.what}`, { skip: way.skip }, async () => {
      const dir = scratch();
      way.plant(dir);
      const facts = path.join(dir, 'score.meta.txt');
      const factsBefore = fs.statSync(facts).isDirectory() ? null : fs.readFileSync(facts);
      const env = { ...process.env, ASAN_OPTIONS: `${process.env.ASAN_OPTIONS ?? ''}:detect_leaks=0` };
      const server = await startServe(dir, [], env, way.tracer(dir));
      try {
        const answer = await record(server, { own: 'a', opponent: 'b', outcome: 'win' });
        assert.equal(answer.status, 200, JSON.stringify(answer.body));
        assert.equal(answer.body.number, 1);
        assert.equal(answer.body.date_kept, false);
        assert.equal(answer.body.date_error, '試合は記録しましたが、日付は保存できませんでした');
        if (!process.env.MATCHUP_WRAPPER) assert.equal(answer.body.date_reason, way.reason);
        assert.deepEqual(fs.readFileSync(path.join(dir, 'score.txt')),
                         recordedByCommandLine([['a', 'b', 'win']]));
        if (factsBefore) assert.deepEqual(fs.readFileSync(facts), factsBefore, 'nothing half-written');
        else assert.ok(fs.statSync(facts).isDirectory());
      } finally {
        assert.deepEqual(await stopServe(server), { code: 0, signal: null });
      }
    });
  }
});

const noBrowser = missing(haveBrowser(), 'chromium is not installed') ||
    missing(fs.existsSync(new URL('../node_modules/puppeteer-core', import.meta.url)),
            'puppeteer-core is not installed: run npm ci --ignore-scripts in tests/');

describe('the app', { skip: noBrowser }, () => {
  let puppeteer, browser;
  before(async () => {
    puppeteer = (await import('puppeteer-core')).default;
    browser = await launchBrowser(puppeteer);
  });
  after(async () => { await browser?.close(); });

  test('asks before a new session, shows the session\'s record, and takes the mark back',
       { skip: noClock }, async () => {
    const dir = dayOfMatches();
    const server = await startServe(dir, [], clockAt('2026-12-25 15:00:00'));
    try {
      const page = await browser.newPage();
      await page.goto(server.url);
      const summary = () => page.$eval('#session-summary', e => e.textContent);
      await until(async () => await summary() === 'このセッション  2勝 0敗 100.00%  (日付のない試合 2 は含みません)',
                  3000, 'the session\'s line');
      assert.equal(await page.$eval('#session-undo', e => e.hidden), true);
      // Asked first: no, and nothing is written.
      await page.click('#session');
      assert.equal(await page.$eval('#session-confirm', e => e.classList.contains('open')), true);
      await page.click('#session-no');
      assert.equal(await page.$eval('#session-confirm', e => e.classList.contains('open')), false);
      const facts = path.join(dir, 'score.meta.txt');
      assert.doesNotMatch(fs.readFileSync(facts, 'utf8'), /^session\t/m);
      // Yes: the mark is written once, the session empty, and it can be taken back.
      await page.click('#session');
      await page.click('#session-yes');
      await until(async () => await summary() === 'このセッション  0勝 0敗 -  (日付のない試合 2 は含みません)',
                  2000, 'the new session');
      assert.equal((fs.readFileSync(facts, 'utf8').match(/^session\t/mg) || []).length, 1);
      assert.equal(await page.$eval('#message', e => e.textContent), '新しいセッションを始めました');
      assert.equal(await page.$eval('#session-undo', e => e.hidden), false);
      if (SCREENSHOTS) await page.screenshot({ path: path.join(SCREENSHOTS, 'matchup-serve-session.png') });
      await page.click('#session-undo');
      await until(async () => await summary() === 'このセッション  2勝 0敗 100.00%  (日付のない試合 2 は含みません)',
                  2000, 'the session whole again');
      assert.equal(await page.$eval('#message', e => e.textContent), 'セッションの区切りを取り消しました');
      assert.doesNotMatch(fs.readFileSync(facts, 'utf8'), /^session\t/m);
      assert.equal(await page.$eval('#session-undo', e => e.hidden), true);
      await page.close();
    } finally {
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    }
  });

  test('says briefly that a match was stored without its date', async () => {
    const dir = scratch();
    fs.mkdirSync(path.join(dir, 'score.meta.txt'));
    const server = await startServe(dir);
    try {
      const page = await browser.newPage();
      await page.goto(server.url);
      await page.waitForFunction(() => document.getElementById('summary').textContent !== '');
      await page.click('[data-own="a"]');
      await page.click('[data-opponent="b"]');
      await page.click('#win');
      await page.waitForFunction(() => document.getElementById('stored').textContent !== '');
      const message = await page.$eval('#message', e => e.textContent);
      assert.match(message, /^記録しました \(1試合目\)\n試合は記録しましたが、日付は保存できませんでした/);
      assert.deepEqual(fs.readFileSync(path.join(dir, 'score.txt')),
                       recordedByCommandLine([['a', 'b', 'win']]));
      await page.close();
    } finally {
      assert.deepEqual(await stopServe(server), { code: 0, signal: null });
    }
  });
});

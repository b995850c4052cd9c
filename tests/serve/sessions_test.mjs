// `matchup serve` and the dates beside the log, as a player meets them: a match whose date cannot
// be kept is stored all the same and said so, in the JSON and in the app.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { cli, haveBrowser, launchBrowser, record, scratch, startServe, stopServe } from './harness.mjs';

const have = tool => spawnSync('sh', ['-c', `command -v ${tool}`]).status === 0;
// Why a test cannot run here; under CI, where every test must run, none, so that it fails.
const missing = (present, why) => !present && !process.env.CI && why;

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

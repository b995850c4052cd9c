// Rivals and notes through `matchup serve`: a record names its rival as `matchup record --vs`
// does, the names come back most recent first, a note is read and saved as `matchup note` saves
// it (one press one change), and the app in a real browser shows the pairing's note, saves an
// edit, and sends the rival typed with the match, while keys typed into its fields record
// nothing.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { browserDriver, cli, launchBrowser, record, scratch, startServe, stopServe, until } from './harness.mjs';

const SCREENSHOTS = process.env.MATCHUP_SCREENSHOT_DIR;
const url = (server, route) => `http://127.0.0.1:${server.port}${route}`;
const read = (dir, name) => fs.readFileSync(path.join(dir, name), 'utf8');

async function setNote(server, body, key) {
  const headers = { 'X-Matchup-Token': server.token, 'Content-Type': 'application/json' };
  if (key) headers['Idempotency-Key'] = key;
  const response = await fetch(url(server, '/api/note/set'), {
    method: 'POST', headers, body: JSON.stringify(body),
  });
  return { status: response.status, body: await response.json() };
}

async function getJson(server, route) {
  const response = await fetch(url(server, route));
  return { status: response.status, body: await response.json() };
}

// The last record of the facts file, split at its tabs.
function lastFact(dir) {
  const lines = read(dir, 'score.meta.txt').split('\n').filter(l => l && !l.startsWith('#'));
  return lines[lines.length - 1].split('\t');
}

describe('rivals and notes through serve', () => {
  let dir, server;
  before(async () => {
    dir = scratch();
    server = await startServe(dir);
  });
  after(async () => {
    if (server) assert.deepEqual(await stopServe(server), { code: 0, signal: null });
  });

  test('a record keeps its rival as the command line does; a name refused records nothing',
       async () => {
    const byCli = scratch();
    assert.equal(cli(['record', 'a', 'b', 'win', '--vs', 'たろう'], byCli).status, 0);
    const answer = await record(server, { own: 'a', opponent: 'b', outcome: 'win', vs: 'たろう' });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    assert.deepEqual(fs.readFileSync(path.join(dir, 'score.txt')),
                     fs.readFileSync(path.join(byCli, 'score.txt')));
    assert.deepEqual(lastFact(dir).slice(0, 2), lastFact(byCli).slice(0, 2));
    assert.equal(lastFact(dir)[3], 'vs=たろう');
    const log = fs.readFileSync(path.join(dir, 'score.txt'));
    for (const [vs, says] of [
      ['a\tb', '制御文字'], [' x', '空白'], ['名'.repeat(65), '64文字'], ['x\u2028', '制御文字'],
    ]) {
      const refused = await record(server, { own: 'a', opponent: 'b', outcome: 'win', vs });
      assert.equal(refused.status, 400, JSON.stringify(vs));
      assert.match(refused.body.error, new RegExp(says));
    }
    const noName = await record(server, { own: 'a', opponent: 'c', outcome: 'loss', vs: '' });
    assert.equal(noName.status, 200);
    assert.equal(lastFact(dir).length, 3, 'an empty name is no field');
    assert.equal(fs.readFileSync(path.join(dir, 'score.txt')).length > log.length, true);
  });

  test('the names come back once each, the most recently recorded first', async () => {
    for (const vs of ['Jiro', 'たろう', 'Hanako', 'Jiro']) {
      assert.equal((await record(server, { own: 'c', opponent: 'd', outcome: 'win', vs })).status, 200);
    }
    assert.deepEqual(await getJson(server, '/api/rivals'),
                     { status: 200, body: { rivals: ['Jiro', 'Hanako', 'たろう'] } });
  });

  test('a note is read and saved as `matchup note` saves it; one press is one change',
       async () => {
    assert.deepEqual((await getJson(server, '/api/note?own=a&opponent=b')).body,
                     { own: 'a', opponent: 'b', note: null, any: null });
    assert.equal(cli(['note', '-', 'b', 'どれでも'], dir).status, 0);
    const saved = await setNote(server, { own: 'a', opponent: '魔理沙', text: '一\r\n二' },
                                'note-press-0123456789');
    assert.deepEqual(saved, { status: 200,
                              body: { own: 'a', opponent: 'b', note: '一\n二', any: 'どれでも' } });
    const byCli = scratch();
    assert.equal(cli(['note', '-', 'b', 'どれでも'], byCli).status, 0);
    assert.equal(cli(['note', 'a', 'b', '一\n二'], byCli).status, 0);
    assert.equal(read(dir, 'score.notes.txt'), read(byCli, 'score.notes.txt'));

    // The same press again changes nothing, even once the note was changed since.
    assert.equal(cli(['note', 'a', 'b', '後で'], dir).status, 0);
    const again = await setNote(server, { own: 'a', opponent: '魔理沙', text: '一\r\n二' },
                                'note-press-0123456789');
    assert.deepEqual(again, saved);
    assert.match(read(dir, 'score.notes.txt'), /a\tb\t後で\n/);
    const other = await setNote(server, { own: 'a', opponent: 'b', text: '別' }, 'note-press-0123456789');
    assert.equal(other.status, 409);

    const cleared = await setNote(server, { own: 'a', opponent: 'b', text: '' }, 'note-press-clear-000001');
    assert.deepEqual(cleared.body, { own: 'a', opponent: 'b', note: null, any: 'どれでも' });
    assert.equal(read(dir, 'score.notes.txt'), '# matchup notes 1\n-\tb\tどれでも\n');
  });

  test('a note refused, a pairing unknown or a request without the secret changes nothing',
       async () => {
    const before = read(dir, 'score.notes.txt');
    for (const [body, status, says] of [
      [{ own: 'a', opponent: 'b', text: 'x\u001b' }, 400, '制御文字'],
      [{ own: 'a', opponent: 'b', text: 'x'.repeat(501) }, 400, '500文字'],
      [{ own: 'l', opponent: 'b', text: 'x' }, 400, '自キャラ'],
      [{ own: 'a', opponent: 'z', text: 'x' }, 400, 'キャラ'],
      [{ own: 'a', opponent: 'b' }, 400, 'JSON'],
    ]) {
      const refused = await setNote(server, body);
      assert.equal(refused.status, status, JSON.stringify(body));
      assert.match(refused.body.error, new RegExp(says));
    }
    const noToken = await fetch(url(server, '/api/note/set'), {
      method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ own: 'a', opponent: 'b', text: 'x' }),
    });
    assert.equal(noToken.status, 403);
    assert.equal((await getJson(server, '/api/note?own=x&opponent=b')).status, 400);
    assert.equal(read(dir, 'score.notes.txt'), before);
  });

  test('a folder in the notes file\'s place is said, and left as it is', async () => {
    const other = scratch();
    fs.mkdirSync(path.join(other, 'score.notes.txt'));
    const second = await startServe(other);
    try {
      const readIt = await getJson(second, '/api/note?own=a&opponent=b');
      assert.equal(readIt.status, 500);
      assert.match(readIt.body.error, /メモを読めませんでした/);
      const saveIt = await setNote(second, { own: 'a', opponent: 'b', text: 'x' });
      assert.equal(saveIt.status, 500);
      assert.ok(fs.statSync(path.join(other, 'score.notes.txt')).isDirectory());
      assert.deepEqual(fs.readdirSync(path.join(other, 'score.notes.txt')), []);
    } finally {
      assert.deepEqual(await stopServe(second), { code: 0, signal: null });
    }
  });
});

// The app's part runs where puppeteer-core and chromium are there; the routes' part always.
const puppeteer = await browserDriver();

describe('rivals and notes in the app', { skip: !puppeteer && 'puppeteer-core or chromium is not installed' }, () => {
  let browser, dir, server;
  before(async () => {
    browser = await launchBrowser(puppeteer);
    dir = scratch();
    assert.equal(cli(['record', 'a', 'b', 'win', '--vs', '前の人'], dir).status, 0);
    assert.equal(cli(['note', 'a', 'b', '対空を早めに'], dir).status, 0);
    assert.equal(cli(['note', '-', 'b', 'どの自キャラでも'], dir).status, 0);
    server = await startServe(dir);
  });
  after(async () => {
    await browser?.close();
    if (server) assert.deepEqual(await stopServe(server), { code: 0, signal: null });
  });

  test('the pairing\'s note is shown and saved; the rival goes with the match', async () => {
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => document.getElementById('summary').textContent !== '');
    assert.equal(await page.$eval('#note', e => e.hidden), true, 'no pairing, no note');
    await page.waitForFunction(() => document.querySelectorAll('#rival-names option').length === 1);
    assert.deepEqual(await page.$$eval('#rival-names option', o => o.map(e => e.value)), ['前の人']);

    await page.click('[data-own="a"]');
    await page.click('[data-opponent="b"]');
    await page.waitForFunction(() => document.getElementById('note-text').value !== '');
    assert.equal(await page.$eval('#note-text', e => e.value), '対空を早めに');
    assert.equal(await page.$eval('#note-any', e => e.textContent), 'どの自キャラでも: どの自キャラでも');
    assert.equal(await page.$eval('#note-pairing', e => e.textContent), '霊夢 対 魔理沙');

    // Typed into the note, w and l are letters of the note, not outcomes.
    await page.click('#note-text', { clickCount: 3 });
    await page.keyboard.type('wl 様子見');
    await page.click('#note-save');
    await until(() => read(dir, 'score.notes.txt').includes('a\tb\twl 様子見\n'), 5000, 'the note saved');
    assert.equal(read(dir, 'score.txt').split('\n').filter(Boolean).length, 1, 'no match from the keys');
    await page.waitForFunction(() => document.getElementById('message').textContent === 'メモを保存しました');

    await page.click('#rival');
    await page.keyboard.type('たろう');
    await page.click('#win');
    await page.waitForFunction(() => document.getElementById('stored').textContent.includes('2戦目'));
    assert.equal(lastFact(dir)[3], 'vs=たろう');
    // The pairing stays chosen after a record, and its note with it.
    assert.equal(await page.$eval('#note', e => e.hidden), false);
    assert.equal(await page.$eval('#note-text', e => e.value), 'wl 様子見');
    await page.waitForFunction(() => document.querySelectorAll('#rival-names option').length === 1);
    // The field keeps the name for the next match; the offer leaves out the name typed.
    assert.deepEqual(await page.$$eval('#rival-names option', o => o.map(e => e.value)), ['前の人']);

    await page.click('[data-opponent="c"]');
    await page.waitForFunction(() => !document.getElementById('note').hidden &&
                               !document.getElementById('note-save').disabled);
    assert.equal(await page.$eval('#note-text', e => e.value), '', 'no note for this pairing');
    assert.equal(await page.$eval('#note-pairing', e => e.textContent), '霊夢 対 咲夜');
    await page.close();
  });

  // The README's picture: an evening's log, a rival typed, and the pairing's notes shown.
  test('a picture of the rival field and the pairing\'s note', { skip: !SCREENSHOTS && 'no folder for screenshots' },
       async () => {
    const evening = scratch();
    for (const [own, opponent, outcome, vs] of [
      ['a', 'b', 'win', 'Jiro'], ['a', 'b', 'loss', 'たろう'], ['a', 'c', 'win', 'Hanako'],
      ['a', 'b', 'loss', 'たろう'], ['a', 'd', 'win', 'Jiro'], ['a', 'b', 'win', 'たろう'],
    ]) {
      assert.equal(cli(['record', own, opponent, outcome, '--vs', vs], evening).status, 0);
    }
    assert.equal(cli(['note', 'a', 'b', '対空を早めに。\n端では投げを警戒'], evening).status, 0);
    assert.equal(cli(['note', '-', 'b', '飛び込みは見てから落とす'], evening).status, 0);
    const shown = await startServe(evening);
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 900, height: 1000 });
      await page.goto(shown.url);
      await page.waitForFunction(() => document.querySelectorAll('#rival-names option').length === 3);
      await page.click('[data-own="a"]');
      await page.click('[data-opponent="b"]');
      await page.waitForFunction(() => document.getElementById('note-text').value !== '');
      await page.click('#rival');
      await page.keyboard.type('たろう');
      assert.equal(await page.$eval('#note-text', e => e.value), '対空を早めに。\n端では投げを警戒');
      assert.equal(await page.$eval('#note-any', e => e.textContent), 'どの自キャラでも: 飛び込みは見てから落とす');
      assert.equal(await page.$eval('#rival', e => e.value), 'たろう');
      // Down to the note's save button, whose border the section's own box leaves out.
      const bottom = await page.$eval('#note-save', e => e.getBoundingClientRect().bottom + window.scrollY);
      await page.screenshot({ path: path.join(SCREENSHOTS, 'matchup-serve-rival-note.png'),
                              clip: { x: 0, y: 0, width: 900, height: Math.ceil(bottom) + 10 } });
      await page.close();
    } finally {
      assert.deepEqual(await stopServe(shown), { code: 0, signal: null });
    }
  });
});

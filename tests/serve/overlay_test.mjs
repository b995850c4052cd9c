// The overlay as a streaming program shows it, in headless Chromium over a transparent
// background: every layout and a template fit the browser source at 800x80 and 400x60 with the
// longest names and five-digit counts (fit=none keeps the size asked for), a change lights up
// (not with animate=0, nor for a viewer who asks for less motion), the look follows the address,
// and a mistyped address shows its message. Screenshots of each are kept.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { cli, haveBrowser, launchBrowser, scratch, startServe, stopServe, until } from './harness.mjs';

const SCREENSHOTS = process.env.MATCHUP_SCREENSHOT_DIR;

// A log of パチュリー against パチュリー, the longest name against itself: 12345 wins and
// 23456 losses, the latest five a win, a loss and three wins. The lines are those `matchup
// record` stores, repeated: the reader counts fields, not numbers.
function longLog() {
  const dir = scratch();
  const line = outcome => {
    const one = scratch();
    assert.equal(cli(['record', 'e', 'e', outcome], one).status, 0);
    return fs.readFileSync(path.join(one, 'score.txt'));
  };
  const win = line('win');
  const loss = line('loss');
  const lines = [...Array(12341).fill(win), ...Array(23455).fill(loss), win, loss, win, win, win];
  fs.writeFileSync(path.join(dir, 'score.txt'), Buffer.concat(lines));
  return dir;
}

// Where the overlay's box lies, and whether anything in it runs past it.
const measure = page => page.$eval('#line', e => {
  const box = e.getBoundingClientRect();
  return { left: box.left, top: box.top, right: box.right, bottom: box.bottom,
           overflows: e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1,
           font: parseFloat(getComputedStyle(e).fontSize), text: e.textContent,
           error: e.classList.contains('error') };
});

describe('the overlay in a browser', { skip: !haveBrowser() && 'chromium is not installed' }, () => {
  let browser, dir, server, base;
  before(async () => {
    const puppeteer = (await import('puppeteer-core')).default;
    browser = await launchBrowser(puppeteer);
    dir = longLog();
    server = await startServe(dir);
    base = `http://127.0.0.1:${server.port}/overlay?own=e&opponent=e&window=all`;
  });
  after(async () => {
    await browser?.close();
    if (server) assert.deepEqual(await stopServe(server), { code: 0, signal: null });
  });

  async function open(query, width, height) {
    const page = await browser.newPage();
    await page.setViewport({ width, height });
    const response = await page.goto(`${base}&${query}`);
    await page.waitForFunction(() => document.getElementById('line').textContent !== '' ||
                                     document.querySelector('#line .dot'));
    return { page, status: response.status() };
  }

  const TEMPLATE = '{own} vs {opponent} {wins}-{losses} ({rate}) {run} {form} / ' +
                   '{session_wins}-{session_losses} {session_rate} {session_run}';
  const form = n => '●'.repeat(n - 5) + '○●○○○';
  const LAYOUTS = [
    ['line', 'layout=line', 'パチュリー vs パチュリー  12345勝 23456敗 34.48%'],
    ['card', 'layout=card', 'パチュリー vs パチュリー12345勝 23456敗 34.48%3連勝 '],
    ['form', 'layout=form', ''],
    ['text', 'text=' + encodeURIComponent(TEMPLATE),
     `パチュリー vs パチュリー 12345-23456 (34.48%) 3連勝 ${form(50)} / 0-0 - -`],
  ];

  test('every layout and a template fit 800x80 and 400x60 whole, at the size asked or smaller', async () => {
    for (const [name, query, text] of LAYOUTS) {
      for (const [width, height] of [[800, 80], [400, 60]]) {
        for (const size of [48, 96]) {
          // Fifty of the latest outcomes, the most the form and the card take.
          const { page, status } = await open(`${query}&count=50&size=${size}`, width, height);
          assert.equal(status, 200);
          const box = await measure(page);
          const what = `${name} at ${width}x${height}, size ${size}`;
          assert.equal(box.error, false, `${what}: ${box.text}`);
          assert.equal(box.text, text, what);
          assert.ok(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height && !box.overflows,
                    `${what}: ${JSON.stringify(box)}`);
          assert.ok(box.font <= size, what);
          if (name === 'form' || name === 'card') {
            assert.equal(await page.$$eval('#line .dot', d => d.length), 50, what);
          }
          if (SCREENSHOTS && size === 48) {
            await page.screenshot({ path: path.join(SCREENSHOTS, `overlay-${name}-${width}x${height}.png`),
                                    omitBackground: true });
          }
          await page.close();
        }
      }
    }
    // Without a count, the latest ten.
    const { page } = await open(LAYOUTS[3][1], 800, 80);
    assert.equal((await measure(page)).text, LAYOUTS[3][2].replace(form(50), form(10)));
    await page.close();
  });

  // The layouts at the sizes of the browser sources they are made for, laid over a busy picture
  // as a streaming program lays them over a game: the README's picture of them.
  test('the layouts over a busy picture', { skip: !SCREENSHOTS && 'no folder for screenshots' }, async () => {
    const placed = [];
    for (const [query, width, height, left, top] of [
      ['layout=line', 800, 80, 20, 16], ['layout=card', 400, 160, 20, 112], ['layout=form&count=20', 400, 60, 460, 150],
      ['text=' + encodeURIComponent('{own} セッション {session_wins}-{session_losses} / 通算 {rate} {run}'), 800, 80, 20, 300],
    ]) {
      const { page } = await open(query, width, height);
      const picture = await page.screenshot({ omitBackground: true, encoding: 'base64' });
      placed.push(`<img style="position:absolute;left:${left}px;top:${top}px" src="data:image/png;base64,${picture}">`);
      await page.close();
    }
    const page = await browser.newPage();
    await page.setViewport({ width: 880, height: 400 });
    await page.setContent('<!DOCTYPE html><body style="margin:0;height:400px;background:' +
      'radial-gradient(circle at 18% 38%, #ffe066 0 70px, transparent 71px),' +
      'radial-gradient(circle at 78% 72%, #ff4d6d 0 95px, transparent 96px),' +
      'radial-gradient(circle at 60% 20%, #ffffff 0 30px, transparent 31px),' +
      'repeating-linear-gradient(45deg, #0003 0 14px, transparent 14px 28px),' +
      'conic-gradient(from 30deg at 40% 60%, #3a86ff, #8338ec, #ff006e, #fb5607, #ffbe0b, #06d6a0, #3a86ff)">' +
      placed.join('') + '</body>');
    await page.screenshot({ path: path.join(SCREENSHOTS, 'matchup-serve-overlay-layouts.png') });
    await page.close();
  });

  test('fit=none keeps the size asked for, however it runs past the source', async () => {
    const { page } = await open('fit=none&size=96', 400, 60);
    const box = await measure(page);
    assert.equal(box.font, 96);
    assert.ok(box.right > 400, JSON.stringify(box));
    await page.close();
  });

  test('the dots are the page\'s blue and orange; a change lights up, not with animate=0 nor for less motion', async () => {
    const { page } = await open('layout=form&count=3', 800, 80);
    assert.deepEqual(await page.$$eval('#line .dot', d => d.map(e => getComputedStyle(e).backgroundColor)),
                     ['rgb(33, 102, 172)', 'rgb(33, 102, 172)', 'rgb(33, 102, 172)']);
    const still = await open('layout=form&count=3&animate=0', 800, 80);
    const calm = await open('layout=card', 800, 80);
    await calm.page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    assert.equal(cli(['record', 'e', 'e', 'loss'], dir).status, 0);
    await until(() => page.$$eval('#line .dot', d => d.at(-1).classList.contains('loss')), 3000, 'the loss shown');
    const lit = await page.$eval('#line', e => ({ changed: e.classList.contains('changed'), outcome: e.dataset.outcome,
                                                 animation: getComputedStyle(e).animationName }));
    assert.deepEqual(lit, { changed: true, outcome: 'loss', animation: 'lit' });
    assert.deepEqual(await page.$$eval('#line .dot', d => d.map(e => getComputedStyle(e).backgroundColor)),
                     ['rgb(33, 102, 172)', 'rgb(33, 102, 172)', 'rgb(179, 88, 6)']);
    await until(() => still.page.$$eval('#line .dot', d => d.at(-1).classList.contains('loss')), 3000, 'animate=0');
    assert.equal(await still.page.$eval('#line', e => e.classList.contains('changed')), false);
    await until(() => calm.page.$eval('#line', e => e.textContent.includes('23457敗')), 3000, 'less motion');
    assert.equal(await calm.page.$eval('#line', e => getComputedStyle(e).animationName), 'none');
    // The highlight goes again.
    await until(() => page.$eval('#line', e => !e.classList.contains('changed')), 3000, 'the highlight fades');
    for (const p of [page, still.page, calm.page]) await p.close();
  });

  test('font, outline and align as the address gives them', async () => {
    const { page } = await open('font=' + encodeURIComponent('Noto Sans CJK JP') + '&outline=0&align=right', 800, 80);
    const look = await page.$eval('#line', e => ({ font: getComputedStyle(e).fontFamily, shadow: getComputedStyle(e).textShadow,
                                                  right: e.getBoundingClientRect().right }));
    assert.equal(look.font, '"Noto Sans CJK JP", sans-serif');
    assert.equal(look.shadow, 'none');
    assert.ok(look.right > 795, String(look.right));
    const outlined = await open('outline=6&align=center', 800, 80);
    const centred = await outlined.page.$eval('#line', e => {
      const box = e.getBoundingClientRect();
      return { shadows: getComputedStyle(e).textShadow.split('px, ').length, middle: (box.left + box.right) / 2 };
    });
    assert.ok(centred.shadows >= 9, String(centred.shadows));
    assert.ok(Math.abs(centred.middle - 400) < 2, String(centred.middle));
    await page.close();
    await outlined.page.close();
  });

  test('a parameter it cannot take shows its message, white on red, in the source', async () => {
    for (const [query, status, message] of [
      ['layout=grid', 400, 'layout はline、cardかformで指定して下さい: grid'],
      ['layuot=card', 400, 'overlay にない指定です (使えるのは own、opponent、window、count、layout、text、size、fit、color、font、outline、align、animate): layuot'],
      ['count=0', 400, 'count は1から50までの数で指定して下さい: 0'],
      ['count=51', 400, 'count は1から50までの数で指定して下さい: 51'],
      ['size=big', 400, 'size は1から1000までの数 (文字の高さのピクセル) で指定して下さい: big'],
      ['fit=cover', 400, 'fit はautoかnoneで指定して下さい: cover'],
      ['outline=21', 400, 'outline は0から20までの数 (縁取りのピクセル) で指定して下さい: 21'],
      ['align=middle', 400, 'align はleft、centerかrightで指定して下さい: middle'],
      ['animate=yes', 400, 'animate は0か1で指定して下さい: yes'],
      ['font=' + encodeURIComponent('a;}body{'), 400, 'font はフォントの名前 (文字、数字、空白、-、カンマ) で指定して下さい: a;}body{'],
      ['color=' + encodeURIComponent('url(x)'), 400, 'color はCSSの色 (white、#ffcc00、rgb(255 204 0) など) で指定して下さい: url(x)'],
      ['color=bleu', 200, 'color はCSSの色 (white、#ffcc00、rgb(255 204 0) など) で指定して下さい: bleu'],
      ['text=' + encodeURIComponent('{wins} {draws}'), 400,
       'text の {} に使えるのは {own} {opponent} {wins} {losses} {rate} {run} {form} {session_wins} {session_losses} {session_rate} {session_run} です ({{ と }} は括弧そのもの): {wins} {draws}'],
      ['layout=card&text=x', 400, 'text は layout=line (指定なし) のときに使えます: layout=card'],
    ]) {
      for (const [width, height] of [[800, 80], [400, 60]]) {
        const { page, status: got } = await open(query, width, height);
        assert.equal(got, status, query);
        const box = await measure(page);
        assert.deepEqual([box.error, box.text], [true, message], query);
        assert.ok(box.right > box.left && box.right <= width && box.bottom <= height && box.top >= 0,
                  `${query} at ${width}x${height}: ${JSON.stringify(box)}`);
        const colours = await page.$eval('#line', e => [getComputedStyle(e).color, getComputedStyle(e).backgroundColor]);
        assert.deepEqual(colours, ['rgb(255, 255, 255)', 'rgb(192, 57, 43)'], query);
        if (SCREENSHOTS && query === 'layout=grid') {
          await page.screenshot({ path: path.join(SCREENSHOTS, `overlay-refused-${width}x${height}.png`), omitBackground: true });
        }
        await page.close();
      }
    }
  });
});

describe('the streaming panel in the app', { skip: !haveBrowser() && 'chromium is not installed' }, () => {
  let browser, dir, server;
  before(async () => {
    const puppeteer = (await import('puppeteer-core')).default;
    browser = await launchBrowser(puppeteer);
    dir = scratch();
    assert.equal(cli(['record', 'a', 'b', 'win'], dir).status, 0);
    server = await startServe(dir, ['--files', 'overlay-text']);
  });
  after(async () => {
    await browser?.close();
    if (server) assert.deepEqual(await stopServe(server), { code: 0, signal: null });
  });

  test('serve prints the overlay\'s address after the app\'s', async () => {
    await until(() => server.stdout().split('\n').length >= 4, 2000, 'the lines after the address');
    const lines = server.stdout().split('\n');
    assert.equal(lines[1], `オーバーレイ (配信のブラウザ画面に): http://127.0.0.1:${server.port}/overlay`);
    assert.equal(lines[2], '   キャラ、相手、表示の形はアプリの配信用で選べます');
    const overlay = await fetch(lines[1].slice(lines[1].indexOf('http')));
    assert.equal(overlay.status, 200);
  });

  test('shows each layout\'s address for the selection, previews it live, copies it, and names the text files', async () => {
    const origin = `http://127.0.0.1:${server.port}`;
    await browser.defaultBrowserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-write']);
    const page = await browser.newPage();
    await page.setViewport({ width: 900, height: 1000 });
    await page.goto(server.url);
    await page.waitForFunction(() => document.querySelectorAll('#files tr').length === 5);
    // Closed, the panel holds no preview, and so none of the browser's few connections.
    assert.equal(await page.$$eval('.overlay-preview', f => f.length), 0);
    await page.click('#streaming summary');
    const addresses = () => page.$$eval('.overlay-address', f => f.map(e => e.value));
    assert.deepEqual(await addresses(), [
      `${origin}/overlay?own=all&window=all`, `${origin}/overlay?own=all&window=all&layout=card`,
      `${origin}/overlay?own=all&window=all&layout=form`]);
    // The app's own choice of character and span, and the panel's opponent.
    await page.click('[data-own="a"]');
    await page.select('#span', 'last');
    await page.select('#overlay-opponent', 'b');
    assert.deepEqual(await addresses(), [
      `${origin}/overlay?own=a&opponent=b&window=last%3A100`,
      `${origin}/overlay?own=a&opponent=b&window=last%3A100&layout=card`,
      `${origin}/overlay?own=a&opponent=b&window=last%3A100&layout=form`]);
    // Each preview is the overlay at that address, live: a match recorded shows in every one.
    const previews = async () => Promise.all(page.frames().filter(f => f.url().includes('/overlay?')).map(async f => ({
      url: f.url(), text: await f.$eval('#line', e => e.textContent).catch(() => null),
      dots: await f.$$eval('#line .dot', d => d.map(e => e.className)).catch(() => null) })));
    await until(async () => (await previews()).filter(p => (p.text || p.dots?.length) && p.url.includes('opponent=b')).length === 3,
                5000, 'the previews');
    assert.equal(cli(['record', 'a', 'b', 'loss'], dir).status, 0);
    await until(async () => {
      const shown = await previews();
      return shown.length === 3 && shown.every(p => p.url.includes('opponent=b')) &&
        shown.find(p => !p.url.includes('layout=')).text === '霊夢 vs 魔理沙  1勝 1敗 50.00%' &&
        shown.find(p => p.url.includes('layout=form')).dots.join() === 'dot win,dot loss';
    }, 5000, 'the previews after a match recorded elsewhere');
    await page.click('[data-copy="card"]');
    await until(() => page.$eval('[data-copy="card"]', b => b.textContent === 'コピーしました'), 2000, 'copied');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
                 `${origin}/overlay?own=a&opponent=b&window=last%3A100&layout=card`);
    // The folder in full, and what each file holds now.
    assert.equal(await page.$eval('#files-folder', e => e.textContent), path.join(fs.realpathSync(dir), 'overlay-text'));
    const files = await page.$$eval('#files tr', rows => rows.map(r => [...r.cells].map(c => c.textContent)));
    assert.deepEqual(files.map(f => f[0]), ['session.txt', 'total.txt', 'last_match.txt', 'streak.txt', 'versus.txt']);
    assert.ok(files.every(f => f[1] !== ''), JSON.stringify(files));
    if (SCREENSHOTS) {
      const panel = await page.$('#streaming');
      await panel.screenshot({ path: path.join(SCREENSHOTS, 'matchup-serve-streaming.png') });
    }
    // Closed again, the previews and their streams go.
    await page.click('#streaming summary');
    await until(async () => await page.$$eval('.overlay-preview', f => f.length) === 0 &&
                            page.frames().every(f => !f.url().includes('/overlay?')), 2000, 'the previews gone');
    await page.close();
  });
});

// The secret serve keeps between starts: the same address after a restart (a tab opened before it
// records after it), the file readable by the user alone, whatever is planted in its place not
// trusted, --new-token making every earlier address stale, and a stale address told what to do.
// Each test has a configuration folder of its own.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { describe, test } from 'node:test';
import { haveBrowser, launchBrowser, logLines, rawRequest, record, scratch, startServe,
         statusOf, stopServe } from './harness.mjs';

const native = !process.env.MATCHUP_WRAPPER;
const STALE = 'このアドレスの合言葉 (token) は今の matchup serve のものではありません';

// A scratch log folder and a configuration folder of its own, the program's messages in UTF-8.
function place() {
  const dir = scratch();
  const config = path.join(dir, 'config');
  const env = { ...process.env, LC_ALL: 'C.UTF-8', XDG_CONFIG_HOME: config };
  return { dir, config, env, token: path.join(config, 'matchup', 'token') };
}

// A port that was free a moment ago: the restart must come back on the same one.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

const mode = file => fs.statSync(file).mode & 0o777;

async function restarted(where, args, body) {
  const server = await startServe(where.dir, args, where.env);
  try {
    return await body(server);
  } finally {
    await stopServe(server);
  }
}

describe('the kept secret', () => {
  test('is the same after a restart: a tab opened before it records after it', async () => {
    const where = place();
    const port = await freePort();
    const args = ['--port', String(port)];
    let puppeteer = null;
    if (haveBrowser()) {
      try { puppeteer = (await import('puppeteer-core')).default; } catch { puppeteer = null; }
    }
    const browser = puppeteer ? await launchBrowser(puppeteer) : null;
    try {
      const page = browser ? await browser.newPage() : null;
      const first = await restarted(where, args, async server => {
        assert.equal(server.stderr(), '');
        assert.equal((await record(server, { own: 'a', opponent: 'b', outcome: 'win' })).status, 200);
        if (page) {
          await page.goto(server.url);
          await page.waitForFunction(() => document.getElementById('summary').textContent !== '');
        }
        return server;
      });
      assert.equal(fs.readFileSync(where.token, 'utf8'), `${first.token}\n`);
      if (native) {
        assert.equal(mode(where.token), 0o600);
        assert.equal(mode(path.dirname(where.token)), 0o700);
        assert.equal(mode(where.config), 0o700);
      }
      await restarted(where, args, async server => {
        assert.equal(server.url, first.url);
        assert.equal(server.stderr(), '');
        // A button or a script made before the restart: the old token, as it was.
        assert.equal((await record(first, { own: 'c', opponent: 'd', outcome: 'loss' })).status, 200);
        if (page) {
          // The tab was never reloaded: it records through the same address and token.
          await page.click('[data-own="e"]');
          await page.click('[data-opponent="f"]');
          await page.click('#win');
          await page.waitForFunction(() => document.getElementById('stored').textContent !== '');
        }
      });
      assert.equal(logLines(path.join(where.dir, 'score.txt')).length, page ? 3 : 2);
    } finally {
      if (browser) await browser.close();
    }
  });

  test('--new-token makes every earlier address stale, and a stale one is told what to do',
       async () => {
    const where = place();
    const old = await restarted(where, [], async server => server);
    await restarted(where, ['--new-token'], async server => {
      assert.notEqual(server.token, old.token);
      assert.match(server.stderr(), /新しい合言葉を作りました。前のアドレスはもう使えません: .*token\n$/);
      assert.equal(fs.readFileSync(where.token, 'utf8'), `${server.token}\n`);
      const host = `127.0.0.1:${server.port}`;
      for (const target of [`/?token=${old.token}`, `/overlay?own=a&token=${old.token}`]) {
        const response = Buffer.from(await rawRequest(server.port,
                                     `GET ${target} HTTP/1.1\r\nHost: ${host}\r\nConnection: close\r\n\r\n`),
                                     'latin1').toString('utf8');
        assert.equal(statusOf(response), 403, target);
        assert.match(response, /Content-Type: text\/html; charset=utf-8/);
        assert.ok(response.includes(STALE), target);
        assert.ok(response.includes('--new-token'), target);
      }
      // The app's address with the token behind '#' finds out at its first press.
      const stale = await record({ ...server, token: old.token }, { own: 'a', opponent: 'b', outcome: 'win' });
      assert.equal(stale.status, 403);
      assert.ok(stale.body.error.startsWith(STALE));
      // The current address is unaffected.
      const fresh = await rawRequest(server.port,
                                     `GET /?token=${server.token} HTTP/1.1\r\nHost: ${host}\r\nConnection: close\r\n\r\n`);
      assert.equal(statusOf(fresh), 200);
      assert.equal((await record(server, { own: 'a', opponent: 'b', outcome: 'win' })).status, 200);
    });
    // Kept: the next start is the new one's.
    const renewed = fs.readFileSync(where.token, 'utf8').trim();
    await restarted(where, [], async server => assert.equal(server.token, renewed));
  });

  // What an attacker or an accident leaves where the secret is kept.
  const planted = [
    ['a link to a file holding a token', native, (file, dir) => {
      const other = path.join(dir, 'planted');
      fs.writeFileSync(other, `${'P'.repeat(32)}\n`, { mode: 0o600 });
      fs.symlinkSync(other, file);
      return { known: 'P'.repeat(32), reason: 'リンクかファイルでないもの', untouched: other };
    }],
    ['a file others may read', native, file => {
      fs.writeFileSync(file, `${'R'.repeat(32)}\n`, { mode: 0o644 });
      fs.chmodSync(file, 0o644);
      return { known: 'R'.repeat(32), reason: 'ほかのユーザーも読める' };
    }],
    ['a file that holds no token', true, file => {
      fs.writeFileSync(file, 'not a token\n', { mode: 0o600 });
      return { known: 'not a token', reason: '合言葉として読めない' };
    }],
    ['a token one character short', true, file => {
      fs.writeFileSync(file, `${'S'.repeat(31)}\n`, { mode: 0o600 });
      return { known: 'S'.repeat(31), reason: '合言葉として読めない' };
    }],
  ];
  for (const [name, runs, plant] of planted) {
    test(`is not trusted from ${name}: a new one, said, kept in its place`, { skip: !runs }, async () => {
      const where = place();
      fs.mkdirSync(path.dirname(where.token), { recursive: true, mode: 0o700 });
      const { known, reason, untouched } = plant(where.token, where.dir);
      const before = untouched ? fs.readFileSync(untouched) : null;
      const server = await restarted(where, [], async s => s);
      assert.notEqual(server.token, known);
      assert.match(server.stderr(),
                   new RegExp(`信用できないので、新しい合言葉を作りました.*token \\(${reason}\\)\\n$`));
      assert.ok(!fs.lstatSync(where.token).isSymbolicLink());
      assert.equal(fs.readFileSync(where.token, 'utf8'), `${server.token}\n`);
      if (native) assert.equal(mode(where.token), 0o600);
      // Nothing was written through the link.
      if (untouched) assert.deepEqual(fs.readFileSync(untouched), before);
      // Trusted from then on.
      await restarted(where, [], async again => {
        assert.equal(again.token, server.token);
        assert.equal(again.stderr(), '');
      });
    });
  }

  test('a folder where the file goes is left alone: this start\'s secret, said not kept', async () => {
    const where = place();
    fs.mkdirSync(where.token, { recursive: true });
    const first = await restarted(where, [], async s => s);
    assert.match(first.stderr(), /^matchup: 合言葉を保存できなかったので、次の起動ではアドレスが変わります: .*token\n$/);
    assert.ok(fs.statSync(where.token).isDirectory());
    const second = await restarted(where, [], async s => s);
    assert.notEqual(second.token, first.token);
  });
});

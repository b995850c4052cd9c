// The README's queries for a club's pooled exports, run as the README gives them with DuckDB's
// own package over three players' `matchup export`: the chart they make is the program's own
// matrix over the same three logs put together, cell for cell, and by month the sum of each
// player's matrix of that month. The matches are recorded at set times (libfaketime) in one zone.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { DuckDBInstance } from '@duckdb/node-api';

const EXE = process.env.MATCHUP_EXE;
const README = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'README.md');
const CHARACTERS = 'abcdefghijk';

const ZONE = 'Asia/Tokyo';
const LIBFAKETIME = process.env.MATCHUP_LIBFAKETIME;

function matchup(args, cwd, env = { ...process.env, TZ: ZONE }) {
  const run = spawnSync(EXE, args, { cwd, env, encoding: 'buffer' });
  if (run.error) throw run.error;
  assert.equal(run.status, 0, run.stderr.toString());
  return run.stdout;
}

// The README's SQL block that follows `marker`, as a reader would copy it.
function readmeQuery(marker) {
  const text = fs.readFileSync(README, 'utf8');
  const at = text.indexOf(marker);
  assert.notEqual(at, -1, `the README's "${marker}"`);
  const block = text.slice(at).match(/```sql\n([\s\S]*?)```/);
  assert.ok(block, `an SQL block after "${marker}"`);
  return block[1];
}

// A small random number generator of its own, so that a failure can be run again as it was.
function random(seed) {
  let state = seed;
  return n => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % n;
  };
}

test('the README\'s query makes the program\'s matrix of the pooled logs', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'matchup-pooled-'));
  try {
    const exports = path.join(dir, 'exports');
    fs.mkdirSync(exports);
    const next = random(26);
    const logs = [];
    for (const player of ['p1', 'p2', 'p3']) {
      const home = path.join(dir, player);
      fs.mkdirSync(home);
      // From January to March, at any hour: a match just before or after a midnight that ends
      // a month falls on either side of it.
      const times = Array.from({ length: 25 }, (_, i) =>
        i < 2 ? Date.UTC(2026, 1, 1, 0, 0, 0) - 9 * 3600e3 + (i ? 60e3 : -60e3)
              : Date.UTC(2026, 0, 1) + next(89 * 24) * 3600e3 + next(3600) * 1e3).sort((x, y) => x - y);
      for (const time of times) {
        const own = CHARACTERS[next(player === 'p3' ? 3 : 11)];  // a player with few characters
        // libfaketime takes the time as the zone's wall clock shows it.
        const at = new Date(time + 9 * 3600e3).toISOString().replace('T', ' ').slice(0, 19);
        matchup(['record', own, CHARACTERS[next(11)], next(2) ? 'win' : 'loss'], home,
                { ...process.env, TZ: ZONE, LD_PRELOAD: LIBFAKETIME, FAKETIME: `@${at}`,
                  FAKETIME_DONT_FAKE_MONOTONIC: '1' });
      }
      logs.push(fs.readFileSync(path.join(home, 'score.txt')));
    }
    // A line edited by hand so that it names no own character: exported with an empty own, and
    // no cell of the matrix counts it.
    const line = logs[1].subarray(0, logs[1].indexOf('\r\n') + 2);
    const vs = line.indexOf(' vs ');
    const unnamed = Buffer.concat([line.subarray(0, 9), Buffer.from('  nobody'), line.subarray(vs)]);
    logs[1] = Buffer.concat([logs[1], unnamed]);
    fs.writeFileSync(path.join(dir, 'p2', 'score.txt'), logs[1]);
    for (const player of ['p1', 'p2', 'p3']) {
      fs.writeFileSync(path.join(exports, `${player}.csv`), matchup(['export'], path.join(dir, player)));
    }
    assert.match(fs.readFileSync(path.join(exports, 'p2.csv'), 'utf8'), /\n26,,/);

    // The program's own figures: its matrix of the three logs as one.
    const pooled = path.join(dir, 'pooled');
    fs.mkdirSync(pooled);
    fs.writeFileSync(path.join(pooled, 'score.txt'), Buffer.concat(logs));
    const matrix = JSON.parse(matchup(['matrix', '--format', 'json'], pooled).toString('utf8'));
    const expected = matrix.cells.filter(c => c.wins + c.losses > 0)
      .map(c => ({ own: c.own, opponent: c.opponent, wins: c.wins, losses: c.losses, rate: c.rate }));
    assert.equal(expected.reduce((sum, c) => sum + c.wins + c.losses, 0), 75);

    const query = readmeQuery('the community\'s matchup chart')
      .replace(`'exports/*.csv'`, `'${path.join(exports, '*.csv')}'`);
    // Nothing fetched: an extension the queries lacked would fail them, not be downloaded.
    const instance = await DuckDBInstance.create(':memory:', { autoinstall_known_extensions: 'false',
                                                               autoload_known_extensions: 'false' });
    const connection = await instance.connect();
    const rows = (await connection.runAndReadAll(query)).getRowObjects();
    const chart = rows.map(r => ({ own: r.own, opponent: r.opponent, wins: Number(r.wins),
                                   losses: Number(r.losses), rate: r.rate.toFixed(2) }));
    const key = c => `${c.own} ${c.opponent}`;
    const byKey = cells => [...cells].sort((x, y) => (key(x) < key(y) ? -1 : key(x) > key(y) ? 1 : 0));
    assert.deepEqual(byKey(chart), byKey(expected));

    // By month: each player's matrix of the month's local days, added up.
    const byMonth = new Map();
    for (const month of ['2026-01', '2026-02', '2026-03']) {
      const last = new Date(Date.UTC(Number(month.slice(0, 4)), Number(month.slice(5)), 0)).getUTCDate();
      for (const player of ['p1', 'p2', 'p3']) {
        const figures = JSON.parse(matchup(['matrix', '--since', `${month}-01`, '--until',
                                            `${month}-${last}`, '--format', 'json'],
                                           path.join(dir, player)).toString('utf8'));
        for (const c of figures.cells.filter(c => c.wins + c.losses > 0)) {
          const k = `${month} ${key(c)}`;
          const sum = byMonth.get(k) || { month, own: c.own, opponent: c.opponent, wins: 0, losses: 0 };
          sum.wins += c.wins;
          sum.losses += c.losses;
          byMonth.set(k, sum);
        }
      }
    }
    const monthly = readmeQuery('The same by month')
      .replace(`'exports/*.csv'`, `'${path.join(exports, '*.csv')}'`);
    const zoned = await instance.connect();
    await zoned.run(`SET TimeZone = '${ZONE}'`);
    const months = (await zoned.runAndReadAll(monthly)).getRowObjects()
      .map(r => ({ month: r.month, own: r.own, opponent: r.opponent, wins: Number(r.wins),
                   losses: Number(r.losses) }));
    zoned.closeSync();
    const monthKey = c => `${c.month} ${key(c)}`;
    const sorted = cells => [...cells].sort((x, y) => (monthKey(x) < monthKey(y) ? -1 : 1));
    assert.deepEqual(sorted(months), sorted([...byMonth.values()]));
    assert.equal(months.reduce((sum, c) => sum + c.wins + c.losses, 0), 75);
    assert.deepEqual([...new Set(months.map(c => c.month))].sort(), ['2026-01', '2026-02', '2026-03']);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

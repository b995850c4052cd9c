// The README's query for a club's pooled exports, run as the README gives it with DuckDB's own
// package over three players' `matchup export`: the chart it makes is the program's own matrix
// over the same three logs put together, cell for cell.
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

function matchup(args, cwd) {
  const run = spawnSync(EXE, args, { cwd, encoding: 'buffer' });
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
      for (let i = 0; i < 25; ++i) {
        const own = CHARACTERS[next(player === 'p3' ? 3 : 11)];  // a player with few characters
        matchup(['record', own, CHARACTERS[next(11)], next(2) ? 'win' : 'loss'], home);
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
    const instance = await DuckDBInstance.create(':memory:');
    const connection = await instance.connect();
    const rows = (await connection.runAndReadAll(query)).getRowObjects();
    connection.closeSync();
    const chart = rows.map(r => ({ own: r.own, opponent: r.opponent, wins: Number(r.wins),
                                   losses: Number(r.losses), rate: r.rate.toFixed(2) }));
    const key = c => `${c.own} ${c.opponent}`;
    const byKey = cells => [...cells].sort((x, y) => (key(x) < key(y) ? -1 : key(x) > key(y) ? 1 : 0));
    assert.deepEqual(byKey(chart), byKey(expected));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The overlay's line and its size without a browser.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { DEFAULT_SIZE, SMALLEST_SIZE, fittedSize, overlayText, wantedSize } from './overlay.js';
import { WORDS } from './words_fixture.mjs';

const REPORT = {
  own: '霊夢',
  total: { wins: 12, losses: 7, rate: '63.16' },
  opponents: [
    { opponent: '霊夢', wins: 0, losses: 0, rate: null },
    { opponent: '魔理沙', wins: 2, losses: 1, rate: '66.67' },
    { opponent: '咲夜', wins: 10, losses: 6, rate: '62.50' },
  ],
};

test('the line: the total, or against the opponent the server named', () => {
  for (const [report, opponent, line] of [
    [REPORT, null, '霊夢  12勝 7敗 63.16%'],
    [REPORT, '魔理沙', '霊夢 vs 魔理沙  2勝 1敗 66.67%'],
    [REPORT, '霊夢', '霊夢 vs 霊夢  0勝 0敗 -'],
    [{ ...REPORT, own: 'all', total: { wins: 0, losses: 0, rate: null } }, null, '全キャラ  0勝 0敗 -'],
    [{ ...REPORT, own: 'all' }, '咲夜', '全キャラ vs 咲夜  10勝 6敗 62.50%'],
  ]) {
    assert.equal(overlayText(report, opponent, WORDS), line);
  }
});

test('the size asked for in the address', () => {
  for (const [param, size] of [['40', 40], ['120px', 120], [null, DEFAULT_SIZE], ['', DEFAULT_SIZE],
                               ['0', DEFAULT_SIZE], ['-5', DEFAULT_SIZE], ['big', DEFAULT_SIZE]]) {
    assert.equal(wantedSize(param), size, String(param));
  }
});

test('a line too wide for the source is shrunk to fit, down to a floor', () => {
  for (const [size, width, room, fitted] of [
    [48, 700, 784, 48],   // fits
    [48, 784, 784, 48],   // just fits
    [48, 1568, 784, 24],  // twice too wide: half the height
    [48, 1000, 784, 37],  // rounded down, never over the room
    [48, 10000, 784, SMALLEST_SIZE],
  ]) {
    assert.equal(fittedSize(size, width, room), fitted, `${width} in ${room}`);
  }
});

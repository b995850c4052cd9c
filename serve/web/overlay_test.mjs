// The overlay's layouts, its template and its fitting without a browser.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { cardRows, fieldValues, fittedSize, lineText, outlineShadow, render, templateText } from './overlay.js';
import { WORDS } from './words_fixture.mjs';

// One document of the overlay's stream, as serve/overlay_figures.cpp writes it.
const FIGURES = {
  own: '霊夢', opponent: '魔理沙', wins: 12, losses: 7, rate: '63.16',
  run: { outcome: 'win', length: 3 }, form: 'WLWWW', latest_opponent: '魔理沙',
  session: { wins: 2, losses: 1, rate: '66.67', run: { outcome: 'loss', length: 1 } },
};
const NOTHING = {
  own: 'all', opponent: null, wins: 0, losses: 0, rate: null, run: null, form: '',
  latest_opponent: null, session: { wins: 0, losses: 0, rate: null, run: null },
};

test('the line: the total, or against the opponent the server named', () => {
  for (const [figures, line] of [
    [FIGURES, '霊夢 vs 魔理沙  12勝 7敗 63.16%'],
    [{ ...FIGURES, opponent: null }, '霊夢  12勝 7敗 63.16%'],
    [{ ...FIGURES, opponent: '霊夢', wins: 0, losses: 0, rate: null }, '霊夢 vs 霊夢  0勝 0敗 -'],
    [NOTHING, '全キャラ  0勝 0敗 -'],
    [{ ...NOTHING, opponent: '咲夜', wins: 10, losses: 6, rate: '62.50' }, '全キャラ vs 咲夜  10勝 6敗 62.50%'],
  ]) {
    assert.equal(lineText(figures, WORDS), line);
  }
});

test('every field of a template, the window\'s and the session\'s, and before the first match', () => {
  assert.deepEqual(fieldValues(FIGURES, WORDS), {
    own: '霊夢', opponent: '魔理沙', wins: '12', losses: '7', rate: '63.16%', run: '3連勝',
    form: '○●○○○', session_wins: '2', session_losses: '1', session_rate: '66.67%', session_run: '1連敗',
  });
  assert.deepEqual(fieldValues(NOTHING, WORDS), {
    own: '全キャラ', opponent: '', wins: '0', losses: '0', rate: '-', run: '-', form: '-',
    session_wins: '0', session_losses: '0', session_rate: '-', session_run: '-',
  });
});

test('a template fills its fields and keeps the rest as written', () => {
  const values = fieldValues(FIGURES, WORDS);
  for (const [parts, text] of [
    [[{ field: 'wins' }, '-', { field: 'losses' }], '12-7'],
    [['今日 ', { field: 'session_wins' }, '勝', { field: 'session_losses' }, '敗 (', { field: 'rate' }, ')'],
     '今日 2勝1敗 (63.16%)'],
    [['{braces} ', { field: 'form' }], '{braces} ○●○○○'],
    [[], ''],
  ]) {
    assert.equal(templateText(parts, values), text);
  }
});

test('the card: who, the record, the run and the latest outcomes; the latest opponent where none is chosen', () => {
  assert.deepEqual(cardRows(FIGURES, WORDS), {
    title: '霊夢 vs 魔理沙', latest: '', wins: '12勝', losses: '7敗', rate: '63.16%',
    run: '3連勝', runOutcome: 'win', dots: ['win', 'loss', 'win', 'win', 'win'],
  });
  assert.deepEqual(cardRows({ ...FIGURES, opponent: null, latest_opponent: '咲夜' }, WORDS).title, '霊夢');
  assert.deepEqual(cardRows({ ...FIGURES, opponent: null, latest_opponent: '咲夜' }, WORDS).latest, '前の相手 咲夜');
  assert.deepEqual(cardRows(NOTHING, WORDS), {
    title: '全キャラ', latest: '', wins: '0勝', losses: '0敗', rate: '-', run: '', runOutcome: null, dots: [],
  });
});

// Just enough of a document for render(): elements as their class and their children.
const FAKE = {
  createElement: () => ({ className: '', children: [], append(...c) { this.children.push(...c); },
                          set textContent(t) { this.children = [t]; } }),
  createTextNode: t => t,
};
const shape = node => typeof node === 'string' ? node
  : { [node.className]: node.children.map(shape) };

test('each layout as elements: the line, the card, the dots of the form, a template', () => {
  const look = layout => ({ layout, text: null });
  assert.deepEqual(render(FAKE, FIGURES, look('line'), WORDS).map(shape), ['霊夢 vs 魔理沙  12勝 7敗 63.16%']);
  assert.deepEqual(render(FAKE, FIGURES, look('form'), WORDS).map(shape), [{ dots: [
    { 'dot win': [] }, { 'dot loss': [] }, { 'dot win': [] }, { 'dot win': [] }, { 'dot win': [] }] }]);
  assert.deepEqual(render(FAKE, NOTHING, look('form'), WORDS).map(shape), ['-']);
  assert.deepEqual(render(FAKE, { ...FIGURES, form: 'LW' }, look('card'), WORDS).map(shape), [
    { title: ['霊夢 vs 魔理沙'] },
    { record: [{ wins: ['12勝'] }, ' ', { losses: ['7敗'] }, ' ', { rate: ['63.16%'] }] },
    { recent: [{ 'run win': ['3連勝'] }, ' ', { dots: [{ 'dot loss': [] }, { 'dot win': [] }] }] },
  ]);
  assert.deepEqual(render(FAKE, { ...NOTHING, latest_opponent: '美鈴' }, look('card'), WORDS).map(shape)[0],
                   { title: ['全キャラ', ' ', { latest: ['前の相手 美鈴'] }] });
  assert.deepEqual(render(FAKE, FIGURES, { layout: 'line', text: [{ field: 'run' }, '!'] }, WORDS), ['3連勝!']);
});

test('a box too large for the source is shrunk to fit both ways, down to a pixel', () => {
  const room = { width: 800, height: 80 };
  for (const [size, box, fitted] of [
    [48, { width: 700, height: 70 }, 48],    // fits
    [48, { width: 800, height: 80 }, 48],    // just fits
    [48, { width: 1600, height: 70 }, 24],   // twice too wide: half the height
    [48, { width: 1000, height: 70 }, 38],   // rounded down, never over the room
    [96, { width: 700, height: 130 }, 59],   // too high, wide enough
    [48, { width: 801, height: 80 }, 47],    // a pixel over: smaller all the same
    [48, { width: 100000, height: 80 }, 1],
    [1, { width: 900, height: 90 }, 1],
  ]) {
    assert.equal(fittedSize(size, box, room), fitted, `${box.width}x${box.height} at ${size}`);
  }
});

test('the outline: none, or eight shadows round the letters and a soft one', () => {
  assert.equal(outlineShadow(0), 'none');
  const shadows = outlineShadow(2).split(', ');
  assert.equal(shadows.length, 9);
  assert.equal(shadows[0], '2px 0px 0 #000');
  assert.equal(shadows[2], '0px 2px 0 #000');
  assert.equal(shadows[8], '0 0 4px #000');
});

// The streaming panel's addresses and its copy button without a browser.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { OVERLAY_LAYOUTS, copyText, overlayAddress, overlayWindow } from './streaming.js';

test('the overlay\'s window for the app\'s span', () => {
  for (const [span, count, window] of [
    ['all', '100', 'all'], ['session', '100', 'session'], ['last', '100', 'last:100'],
    ['last', '0', 'last:1'], ['last', '', 'last:1'], ['last', '7x', 'last:7'], ['today', '100', 'today'],
  ]) {
    assert.equal(overlayWindow(span, count), window, `${span} ${count}`);
  }
});

test('an address for each layout, the opponent only where one is chosen, no secret', () => {
  const origin = 'http://127.0.0.1:8932';
  assert.deepEqual(OVERLAY_LAYOUTS.map(({ layout }) => overlayAddress(origin, { own: 'a', opponent: 'b', window: 'session' }, layout)), [
    'http://127.0.0.1:8932/overlay?own=a&opponent=b&window=session',
    'http://127.0.0.1:8932/overlay?own=a&opponent=b&window=session&layout=card',
    'http://127.0.0.1:8932/overlay?own=a&opponent=b&window=session&layout=form',
  ]);
  assert.equal(overlayAddress(origin, { own: 'all', opponent: '', window: 'last:20' }, 'line'),
               'http://127.0.0.1:8932/overlay?own=all&window=last%3A20');
});

test('copying goes by the clipboard, else by selecting the field and the copy command', async () => {
  const copied = [];
  const field = { selected: false, select() { this.selected = true; } };
  const clipboard = { navigator: { clipboard: { writeText: async t => { copied.push(t); } } } };
  assert.equal(await copyText('x', field, clipboard), true);
  assert.deepEqual(copied, ['x']);
  assert.equal(field.selected, false);
  for (const works of [true, false]) {
    const refused = {
      navigator: { clipboard: { writeText: async () => { throw new Error('not allowed'); } } },
      document: { execCommand: command => command === 'copy' && works },
    };
    field.selected = false;
    assert.equal(await copyText('y', field, refused), works);
    assert.equal(field.selected, true);
  }
});

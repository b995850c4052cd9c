// The app's sessions and dates without a browser: the notice of a date not kept.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { dateNotice } from './session.js';

test('a record stored without its date gets a short notice, one with its date none', () => {
  for (const [answer, notice] of [
    [{ line: '1', number: 1, date_kept: true }, null],
    [{ line: '1', number: 1 }, null],
    [{ line: '1', number: 1, date_kept: false, date_error: '日付は保存できませんでした' },
     '日付は保存できませんでした'],
    [{ line: '1', number: 1, date_kept: false, date_error: '日付は保存できませんでした',
       date_reason: 'No space left on device' },
     '日付は保存できませんでした (No space left on device)'],
  ]) {
    assert.equal(dateNotice(answer), notice, JSON.stringify(answer));
  }
});

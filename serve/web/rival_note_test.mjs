// The rival's field and the pairing's note without a browser: what a record carries, what the
// field offers, which note is shown for the steps, and what a save sends.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { noteBody, notePairing, noteQuery, noteShown, offeredNames, withRival } from './rival_note.js';

test('a record carries the rival typed, trimmed, and nothing for none', () => {
  const match = { own: 'a', opponent: 'b', outcome: 'win' };
  for (const [typed, sent] of [
    ['たろう', { ...match, vs: 'たろう' }],
    ['  Jiro　', { ...match, vs: 'Jiro' }],
    ['', match],
    ['   ', match],
    [undefined, match],
    [null, match],
  ]) {
    assert.deepEqual(withRival(match, typed), sent, JSON.stringify(typed));
  }
  assert.deepEqual(match, { own: 'a', opponent: 'b', outcome: 'win' }, 'the match itself is left as it was');
});

test('the field offers the names in the server\'s order, without the one typed', () => {
  assert.deepEqual(offeredNames({ rivals: ['b', 'a', 'c'] }, ''), ['b', 'a', 'c']);
  assert.deepEqual(offeredNames({ rivals: ['b', 'a', 'c'] }, ' a '), ['b', 'c']);
  assert.deepEqual(offeredNames({ error: 'x' }, ''), []);
  assert.deepEqual(offeredNames(null, ''), []);
});

test('a note is shown once both characters are chosen, and for that pair', () => {
  assert.equal(notePairing({ own: null, opponent: null, step: 'own' }), null);
  assert.equal(notePairing({ own: 'a', opponent: null, step: 'opponent' }), null);
  const pairing = notePairing({ own: 'a', opponent: 'k', step: 'outcome' });
  assert.deepEqual(pairing, { own: 'a', opponent: 'k' });
  assert.equal(noteQuery(pairing), '/api/note?own=a&opponent=k');
  assert.equal(noteQuery({ own: '-', opponent: 'b' }), '/api/note?own=-&opponent=b');
});

test('the panel shows the pair\'s note to edit and the note whatever own beside it', () => {
  assert.deepEqual(noteShown({ note: '一\n二', any: null }), { text: '一\n二', any: null });
  assert.deepEqual(noteShown({ note: null, any: '全部' }), { text: '', any: '全部' });
  assert.deepEqual(noteBody({ own: 'a', opponent: 'b' }, ''), { own: 'a', opponent: 'b', text: '' });
});

// The overlay's script. What it shows is chosen in its address; the server reads that choice
// (the characters by the rule every other door uses, the layout and the look by
// serve/overlay_look.cpp) and answers with what to follow and how to show it, so that a choice it
// refuses is shown here as its message rather than guessed at. The figures come in the overlay's
// own stream, the names with them and the words with /api/words, so the page holds none of its
// own.
//
// The layouts, the template and the fitting are functions of their own, tested without a browser
// (overlay_test.mjs); start() ties them to the page.

import { followEvents, retryDelay } from './events.js';

/// How long a change of the figures stays highlighted, in milliseconds.
export const HIGHLIGHT_MS = 1200;

export function rateText(rate) {
  return rate === null ? '-' : rate + '%';
}

/// The current run as the report says it ("3連勝"), or '-' before the first match.
export function runText(run, words) {
  return run ? run.length + (run.outcome === 'win' ? words.win_run : words.loss_run) : '-';
}

/// The outcomes of `form` ("WWL", oldest first) as 'win' and 'loss'.
export function outcomes(form) {
  return [...form].map(c => c === 'W' ? 'win' : 'loss');
}

/// The value of every field a template may name, for one document of the overlay's stream.
export function fieldValues(figures, words) {
  const own = figures.own === 'all' ? words.all : figures.own;
  return {
    own,
    opponent: figures.opponent ?? '',
    wins: String(figures.wins),
    losses: String(figures.losses),
    rate: rateText(figures.rate),
    run: runText(figures.run, words),
    form: figures.form === '' ? '-' : outcomes(figures.form).map(o => o === 'win' ? words.win_mark : words.loss_mark).join(''),
    session_wins: String(figures.session.wins),
    session_losses: String(figures.session.losses),
    session_rate: rateText(figures.session.rate),
    session_run: runText(figures.session.run, words),
  };
}

/// A template as the server hands it on (strings, and {field} for a value) filled in.
export function templateText(parts, values) {
  return parts.map(part => typeof part === 'string' ? part : values[part.field]).join('');
}

/// The line: the own character (or all of them) against the chosen opponent, or the total.
export function lineText(figures, words) {
  const v = fieldValues(figures, words);
  return v.own + (figures.opponent ? ' vs ' + v.opponent : '') + '  ' +
         v.wins + words.wins + ' ' + v.losses + words.losses + ' ' + v.rate;
}

/// The card's rows: who against whom (the latest opponent where none is chosen), the record
/// and the rate, the current run and the latest outcomes.
export function cardRows(figures, words) {
  const v = fieldValues(figures, words);
  let title = v.own;
  if (figures.opponent) title += ' vs ' + v.opponent;
  const latest = !figures.opponent && figures.latest_opponent
    ? words.latest_opponent + ' ' + figures.latest_opponent : '';
  return {
    title, latest,
    wins: v.wins + words.wins, losses: v.losses + words.losses, rate: v.rate,
    run: figures.run ? v.run : '', runOutcome: figures.run ? figures.run.outcome : null,
    dots: outcomes(figures.form),
  };
}

/// The text's height at which a box `box` ({width, height}) drawn at `size` fits in `room`:
/// as asked where it fits, else smaller in proportion, and always smaller than `size`, so that
/// fitting again from there ends; never below one pixel.
export function fittedSize(size, box, room) {
  if (box.width <= room.width && box.height <= room.height) return size;
  const scale = Math.min(room.width / box.width, room.height / box.height);
  return Math.max(1, Math.min(size - 1, Math.floor(size * scale)));
}

/// A black outline `width` pixels wide, as text shadows round the letters: eight directions
/// and a soft one below, so that the text reads over any picture.
export function outlineShadow(width) {
  if (width === 0) return 'none';
  const rings = [];
  for (let i = 0; i < 8; i++) {
    const angle = i * Math.PI / 4;
    rings.push(`${+(Math.cos(angle) * width).toFixed(2)}px ${+(Math.sin(angle) * width).toFixed(2)}px 0 #000`);
  }
  return rings.join(', ') + `, 0 0 ${width + 2}px #000`;
}

/// The elements of one document of the stream in `look.layout`, made in `doc`.
export function render(doc, figures, look, words) {
  const el = (tag, className, text) => {
    const e = doc.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  };
  const dotsOf = list => {
    const holder = el('span', 'dots');
    for (const outcome of list) holder.append(el('span', 'dot ' + outcome));
    return holder;
  };
  if (look.text) return [doc.createTextNode(templateText(look.text, fieldValues(figures, words)))];
  if (look.layout === 'form') {
    const list = outcomes(figures.form);
    return list.length ? [dotsOf(list)] : [doc.createTextNode('-')];
  }
  if (look.layout === 'card') {
    const rows = cardRows(figures, words);
    const title = el('div', 'title', rows.title);
    if (rows.latest) title.append(' ', el('span', 'latest', rows.latest));
    const record = el('div', 'record');
    record.append(el('span', 'wins', rows.wins), ' ', el('span', 'losses', rows.losses), ' ',
                  el('span', 'rate', rows.rate));
    const recent = el('div', 'recent');
    if (rows.run) recent.append(el('span', 'run ' + rows.runOutcome, rows.run), ' ');
    recent.append(dotsOf(rows.dots));
    return [title, record, recent];
  }
  return [doc.createTextNode(lineText(figures, words))];
}

/// Ties the logic to the page `doc`, as loaded from `where`.
export async function start(doc, where, platform = globalThis) {
  const line = doc.getElementById('line');
  let look = { layout: 'line', size: 20, fit: true, animate: false, outline: 3, align: 'left' };
  let size = look.size;

  function apply(px) { line.style.setProperty('--size', px + 'px'); }

  function fit() {
    apply(size);
    if (!look.fit && !line.classList.contains('error')) return;
    const room = { width: platform.innerWidth, height: platform.innerHeight };
    for (let s = size; ;) {
      const box = line.getBoundingClientRect();
      const next = fittedSize(s, box, room);
      if (next === s) break;
      apply(s = next);
    }
  }

  let shown = null;
  function show(nodes, error) {
    line.replaceChildren(...nodes);
    line.classList.toggle('error', error);
    size = error ? 20 : look.size;
    fit();
  }
  const say = message => show([doc.createTextNode(message)], true);

  // A change of the figures is lit up briefly, in the colour of the latest outcome; the style
  // sheet leaves it still where the viewer asks for less motion.
  let highlight = null;
  function light(figures) {
    line.classList.remove('changed');
    void line.offsetWidth;  // so that the animation starts again
    line.dataset.outcome = figures.form ? outcomes(figures.form).at(-1) : '';
    line.classList.add('changed');
    platform.clearTimeout(highlight);
    highlight = platform.setTimeout(() => line.classList.remove('changed'), HIGHLIGHT_MS);
  }

  // The choice, read by the server; asked again after a pause while the server cannot answer.
  let chosen;
  for (let failures = 1; ; failures++) {
    try {
      const response = await platform.fetch('/api/overlay' + where.search);
      chosen = { ok: response.ok, status: response.status, answer: await response.json() };
      if (chosen.status < 500) break;
    } catch (error) {
      chosen = { ok: false, answer: { error: String(error) } };
    }
    await new Promise(resume => platform.setTimeout(resume, retryDelay(failures)));
  }
  if (!chosen.ok) {
    say(chosen.answer.error);
    return;
  }
  look = chosen.answer.look;
  if (look.color && !platform.CSS.supports('color', look.color)) {
    say(look.bad_color);
    return;
  }
  if (look.color) line.style.setProperty('--color', look.color);
  if (look.font) line.style.fontFamily = look.font + ', sans-serif';
  line.style.setProperty('--outline', outlineShadow(look.outline));
  line.style.setProperty('--outline-width', look.outline + 'px');
  doc.body.style.textAlign = look.align;
  line.classList.add(look.text ? 'line' : look.layout);
  let words;
  try {
    words = await (await platform.fetch('/api/words')).json();
  } catch (error) {
    say(String(error));
    return;
  }
  // While the log cannot be read, or is refused, the overlay says why in place of the figures.
  followEvents(chosen.answer.events, {
    onReport: figures => {
      if (figures.error) { shown = null; say(figures.error); return; }
      const text = JSON.stringify(figures);
      const again = shown !== null && shown !== text;
      shown = text;
      show(render(doc, figures, look, words), false);
      if (again && look.animate) light(figures);
    },
    onLive: () => {},
  }, platform);
  platform.addEventListener('resize', fit);
}

if (typeof document !== 'undefined') start(document, location);

// The overlay's script. What it shows is chosen in its address; the server reads that choice
// (the characters by the rule every other door uses) and answers with what to follow, so that a
// choice it refuses is shown here as its message rather than guessed at. The names come with the
// report and the words with /api/words, so the page holds none of its own.

import { followEvents, retryDelay } from './events.js';

export const DEFAULT_SIZE = 48;
/// Below this a line too long for the browser source is cut rather than shrunk further.
export const SMALLEST_SIZE = 12;

/// The line for one event: the report's own character (or all of them) against `opponent`, a
/// name as the server gave it, or the total when there is none; `words` as /api/words sends them.
export function overlayText(report, opponent, words) {
  let tally = report.total;
  let text = report.own === 'all' ? words.all : report.own;
  if (opponent) {
    tally = report.opponents.find(o => o.opponent === opponent);
    text += ' vs ' + opponent;
  }
  return text + '  ' + tally.wins + words.wins + ' ' + tally.losses + words.losses + ' ' + (tally.rate === null ? '-' : tally.rate + '%');
}

/// The text's height asked for in the address, in pixels.
export function wantedSize(param) {
  const size = parseInt(param, 10);
  return size > 0 ? size : DEFAULT_SIZE;
}

/// The height at which text `width` pixels wide at height `size` fits in `room` pixels: as asked
/// where it fits, else smaller in proportion, never below SMALLEST_SIZE.
export function fittedSize(size, width, room) {
  if (width <= room) return size;
  return Math.max(SMALLEST_SIZE, Math.floor(size * room / width));
}

/// Ties the logic to the page `doc`, as loaded from `where`.
export async function start(doc, where, platform = globalThis) {
  const line = doc.getElementById('line');
  const params = new URLSearchParams(where.search);
  const size = wantedSize(params.get('size'));
  if (params.get('color')) line.style.setProperty('--color', params.get('color'));

  function fit() {
    line.style.setProperty('--size', size + 'px');
    const style = platform.getComputedStyle(line);
    const padding = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    const width = line.getBoundingClientRect().width - padding;
    const fitted = fittedSize(size, width, platform.innerWidth - padding);
    if (fitted !== size) line.style.setProperty('--size', fitted + 'px');
  }

  function show(text, error) {
    line.textContent = text;
    line.classList.toggle('error', error);
    if (!error) fit();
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
    show(chosen.answer.error, true);
    return;
  }
  const { opponent, events } = chosen.answer;
  let words;
  try {
    words = await (await platform.fetch('/api/words')).json();
  } catch (error) {
    show(String(error), true);
    return;
  }
  // While the log cannot be read, or is refused, the overlay says why in place of the figures.
  followEvents(events, {
    onReport: report => report.error ? show(report.error, true) : show(overlayText(report, opponent, words), false),
    onLive: () => {},
  }, platform);
  platform.addEventListener('resize', fit);
}

if (typeof document !== 'undefined') start(document, location);

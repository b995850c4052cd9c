#include "serve/app_page.h"

// The page keeps no figures of its own: every figure is the server's report JSON, sent again on
// each change of the log, and the chart is `matchup html`'s page, reloaded then. The secret comes
// from the address the server printed and goes out only in the header of the changing requests.
const std::string_view APP_PAGE = R"page(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>matchup</title>
<style>
  :root { color-scheme: light dark; --accent: #2a6fdb; --win: #1a8f3c; --loss: #c0392b; }
  * { box-sizing: border-box; }
  body { margin: 0; font-family: sans-serif; line-height: 1.4; }
  main { max-width: 960px; margin: 0 auto; padding: 12px; }
  h1 { font-size: 1.2em; margin: 0 0 8px; }
  h2 { font-size: 1em; margin: 16px 0 6px; }
  .grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(96px, 1fr)); gap: 6px; }
  button { font: inherit; padding: 10px 6px; border: 1px solid #888; border-radius: 6px;
           background: transparent; color: inherit; cursor: pointer; min-height: 44px; }
  button.chosen { background: var(--accent); color: #fff; border-color: var(--accent); }
  button kbd { opacity: .6; margin-right: 4px; font-size: .8em; }
  .outcomes { display: flex; gap: 8px; }
  .outcomes button { flex: 1; font-size: 1.2em; }
  #win { border-color: var(--win); } #loss { border-color: var(--loss); }
  .step { opacity: .45; } .step.current { opacity: 1; }
  #stored, #message { min-height: 1.4em; font-family: monospace; white-space: pre-wrap; }
  #message.error { color: var(--loss); }
  #confirm { display: none; padding: 8px; border: 1px solid #888; border-radius: 6px; }
  #confirm.open { display: block; }
  .row { display: flex; flex-wrap: wrap; gap: 8px; align-items: center; }
  #summary { font-size: 1.4em; font-weight: bold; }
  table { border-collapse: collapse; width: 100%; }
  td, th { padding: 3px 6px; text-align: right; border-bottom: 1px solid #8884; }
  td:first-child, th:first-child { text-align: left; }
  .bar { height: 10px; background: var(--win); }
  .barcell { width: 35%; }
  iframe { width: 100%; height: 900px; border: 1px solid #8884; border-radius: 6px; }
</style>
</head>
<body>
<main>
<h1>matchup <span id="live"></span></h1>
<section id="step-own" class="step current">
  <h2>自キャラ</h2>
  <div class="grid" id="owns"></div>
</section>
<section id="step-opponent" class="step">
  <h2>対戦相手</h2>
  <div class="grid" id="opponents"></div>
</section>
<section id="step-outcome" class="step">
  <h2>勝敗 (w / l)</h2>
  <div class="outcomes">
    <button id="win" type="button"><kbd>w</kbd>勝ち</button>
    <button id="loss" type="button"><kbd>l</kbd>負け</button>
  </div>
</section>
<p>キー: a～k でキャラを選び、w で勝ち、l で負けを記録。Esc で自キャラの選択に戻ります。</p>
<div id="stored"></div>
<div id="message"></div>
<div class="row">
  <button id="undo" type="button">最後の試合を取り消す</button>
  <button id="session" type="button">新しいセッション</button>
</div>
<div id="confirm">
  <div id="confirm-line"></div>
  <p>この試合を取り消しますか?</p>
  <div class="row"><button id="yes" type="button">取り消す</button>
  <button id="no" type="button">取り消さない</button></div>
</div>
<h2>成績</h2>
<div class="row">
  <label>対象 <select id="span">
    <option value="all">全試合</option>
    <option value="session">このセッション</option>
    <option value="last">最新N試合</option>
  </select></label>
  <label>N <input id="count" type="number" min="0" value="100" style="width:6em"></label>
  <label>キャラ <select id="selection"></select></label>
</div>
<p id="summary"></p>
<table><thead><tr><th>相手</th><th>勝</th><th>敗</th><th>勝率</th><th class="barcell"></th></tr></thead>
<tbody id="opponent-rows"></tbody></table>
<h2>相性表と推移</h2>
<iframe id="page" title="相性表と勝率の推移"></iframe>
</main>
<script>
'use strict';
const NAMES = ['霊夢', '魔理沙', '咲夜', 'アリス', 'パチュリー', '妖夢', 'レミリア', '幽々子', '紫', '萃香', '美鈴'];
const LETTERS = 'abcdefghijk';
// Behind the '#' when the browser came through the launch code of --open, else in the address.
const token = new URLSearchParams(location.hash.slice(1)).get('token') ||
    new URLSearchParams(location.search).get('token') || '';
const state = { own: null, opponent: null, step: 'own', events: null, lastShown: null };
const $ = id => document.getElementById(id);

function say(text, error) {
  $('message').textContent = text;
  $('message').className = error ? 'error' : '';
}

function buttons(holder, kind) {
  NAMES.forEach((name, i) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.dataset[kind] = LETTERS[i];
    b.innerHTML = '<kbd>' + LETTERS[i] + '</kbd>';
    b.append(name);
    b.addEventListener('click', () => kind === 'own' ? chooseOwn(LETTERS[i]) : chooseOpponent(LETTERS[i]));
    holder.append(b);
  });
}

function show() {
  for (const b of document.querySelectorAll('[data-own]')) b.classList.toggle('chosen', b.dataset.own === state.own);
  for (const b of document.querySelectorAll('[data-opponent]')) b.classList.toggle('chosen', b.dataset.opponent === state.opponent);
  for (const step of ['own', 'opponent', 'outcome']) $('step-' + step).classList.toggle('current', state.step === step);
}

function chooseOwn(letter) {
  state.own = letter; state.opponent = null; state.step = 'opponent';
  $('selection').value = letter;
  show(); follow();
}

function chooseOpponent(letter) {
  if (!state.own) return;
  state.opponent = letter; state.step = 'outcome';
  show();
}

async function post(path, body) {
  const response = await fetch(path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Matchup-Token': token },
    body: JSON.stringify(body),
  });
  let answer = {};
  try { answer = await response.json(); } catch (e) { answer = { error: String(e) }; }
  return { ok: response.ok, answer };
}

async function record(outcome) {
  if (state.step !== 'outcome') return;
  const { ok, answer } = await post('/api/record', { own: state.own, opponent: state.opponent, outcome });
  if (!ok) { say(answer.error || '記録できませんでした', true); return; }
  $('stored').textContent = answer.line;
  say('記録しました (' + answer.number + '試合目)');
  state.opponent = null; state.step = 'opponent';
  show();
}

async function askUndo() {
  const response = await fetch('/api/last');
  const answer = await response.json();
  if (!response.ok) { say(answer.error, true); return; }
  state.lastShown = answer.line;
  $('confirm-line').textContent = answer.line;
  $('confirm').classList.add('open');
}

async function undo() {
  $('confirm').classList.remove('open');
  const { ok, answer } = await post('/api/undo', { line: state.lastShown });
  if (!ok) { say(answer.error, true); return; }
  $('stored').textContent = '';
  say('取り消しました: ' + answer.line);
}

function windowQuery() {
  const span = $('span').value;
  const own = $('selection').value;
  if (span === 'session') return 'own=' + own + '&window=session';
  if (span === 'last') return 'own=' + own + '&last=' + Math.max(0, parseInt($('count').value, 10) || 0);
  return 'own=' + own;
}

function rate(r) { return r === null ? '-' : r + '%'; }

function showReport(report) {
  // The log cannot be read, or is refused: the summary says why, never figures of nothing.
  if (report.error) { $('summary').textContent = report.error; return; }
  const t = report.total;
  let text = (report.own === 'all' ? '全キャラ' : report.own) + '  ' + t.wins + '勝 ' + t.losses + '敗 ' + rate(t.rate);
  const c = report.streaks.current;
  if (c) text += '  ' + c.length + (c.outcome === 'win' ? '連勝中' : '連敗中');
  $('summary').textContent = text;
  const rows = $('opponent-rows');
  rows.textContent = '';
  for (const o of report.opponents) {
    const tr = document.createElement('tr');
    for (const value of [o.opponent, o.wins, o.losses, rate(o.rate)]) {
      const td = document.createElement('td'); td.textContent = value; tr.append(td);
    }
    const td = document.createElement('td'); td.className = 'barcell';
    const bar = document.createElement('div'); bar.className = 'bar';
    bar.style.width = (o.rate === null ? 0 : parseFloat(o.rate)) + '%';
    td.append(bar); tr.append(td); rows.append(tr);
  }
  // The chart covers the same lines: a session is the latest lines since it began.
  const last = report.last === null ? '' : '&last=' + report.last;
  $('page').src = '/page?own=' + $('selection').value + last;
}

function follow() {
  if (state.events) state.events.close();
  state.events = new EventSource('/api/events?' + windowQuery());
  state.events.onmessage = e => { $('live').textContent = '●'; showReport(JSON.parse(e.data)); };
  state.events.onerror = () => { $('live').textContent = '○'; };
}

buttons($('owns'), 'own');
buttons($('opponents'), 'opponent');
const all = document.createElement('option'); all.value = 'all'; all.textContent = '全キャラ';
$('selection').append(all);
NAMES.forEach((name, i) => {
  const o = document.createElement('option'); o.value = LETTERS[i]; o.textContent = name;
  $('selection').append(o);
});
$('win').addEventListener('click', () => record('win'));
$('loss').addEventListener('click', () => record('loss'));
$('undo').addEventListener('click', askUndo);
$('yes').addEventListener('click', undo);
$('no').addEventListener('click', () => { $('confirm').classList.remove('open'); say('取り消しませんでした'); });
$('session').addEventListener('click', async () => {
  const { ok, answer } = await post('/api/session', {});
  say(ok ? '新しいセッションを始めました' : answer.error, !ok);
});
for (const id of ['span', 'count', 'selection']) $(id).addEventListener('change', follow);
document.addEventListener('keydown', e => {
  if (e.target.tagName === 'INPUT' || e.target.tagName === 'SELECT' || e.ctrlKey || e.metaKey || e.altKey) return;
  const key = e.key.toLowerCase();
  if (key === 'escape') { state.step = 'own'; state.opponent = null; show(); return; }
  const i = LETTERS.indexOf(key);
  if (i >= 0 && key.length === 1) { state.step === 'own' ? chooseOwn(key) : chooseOpponent(key); return; }
  if (key === 'w') record('win');
  if (key === 'l') record('loss');
});
show();
follow();
</script>
</body>
</html>
)page";

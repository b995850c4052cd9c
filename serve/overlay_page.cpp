#include "serve/overlay_page.h"

// Transparent, so the streaming program lays the text over the game; outlined, so it reads over
// any picture. The names come with the report, so the page holds none of its own.
const std::string_view OVERLAY_PAGE = R"page(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<title>matchup overlay</title>
<style>
  html, body { margin: 0; background: transparent; overflow: hidden; }
  #line { font-family: sans-serif; font-weight: bold; white-space: pre; padding: 4px 8px;
          color: var(--color, #fff); font-size: var(--size, 48px);
          text-shadow: 0 0 3px #000, 0 0 3px #000, 2px 2px 2px #000; }
</style>
</head>
<body>
<div id="line"></div>
<script>
'use strict';
const params = new URLSearchParams(location.search);
const own = params.get('own') || 'all';
const opponent = params.get('opponent');
const windowParam = params.get('window') || 'session';
const line = document.getElementById('line');
if (params.get('size')) line.style.setProperty('--size', parseInt(params.get('size'), 10) + 'px');
if (params.get('color')) line.style.setProperty('--color', params.get('color'));

function shown(report) {
  let tally = report.total;
  let text = report.own === 'all' ? '全キャラ' : report.own;
  if (opponent) {
    const against = report.opponents.find(o => o.opponent === opponent ||
        report.opponents.indexOf(o) === 'abcdefghijk'.indexOf(opponent));
    if (against) { tally = against; text += ' vs ' + against.opponent; }
  }
  const rate = tally.rate === null ? '-' : tally.rate + '%';
  return text + '  ' + tally.wins + '勝 ' + tally.losses + '敗 ' + rate;
}

const query = new URLSearchParams({ own, window: windowParam });
const events = new EventSource('/api/events?' + query.toString());
// While the log cannot be read, or is refused, the overlay says why in place of the figures.
events.onmessage = e => {
  const report = JSON.parse(e.data);
  line.textContent = report.error || shown(report);
};
</script>
</body>
</html>
)page";

// The page as a person meets it: `matchup html` rendered by headless Chromium. The figures a
// reader sees in each cell are taken from the rendered DOM and compared with `matchup matrix
// --format json`; the page must fit the window's width, print on one A4 sheet, and the page
// with a screenshot of it is kept in the build tree to be looked at.
#include <unistd.h>

#include <fstream>
#include <map>
#include <random>
#include <regex>

#include "log/score_file.h"
#include "log/score_line.h"
#include "session.h"
#include "tests/plain_reading.h"

namespace {

namespace fs = std::filesystem;

// 600 matches (by default): the player mostly as 魔理沙 in streaky runs, some pairings never
// met, some met only a few times.
std::string fixture_log(int matches = 600, unsigned seed = 42) {
  std::mt19937 random(seed);
  std::string log;
  bool won = true;
  for (int n = 1; n <= matches; ++n) {
    const char own = random() % 3 == 0 ? static_cast<char>('a' + random() % 11) : 'b';
    char opponent = static_cast<char>('a' + random() % 11);
    if ((own - 'a') * 3 % 11 == opponent - 'a' && own != 'b') opponent = 'k';  // never met
    if (random() % 5 == 0) won = !won;
    log += to_file_text(
        format_score_line(n, Own{own}, Opponent{opponent}, won ? Outcome::win : Outcome::loss));
  }
  return log;
}

bool have_chromium() { return std::system("command -v chromium >/dev/null 2>&1") == 0; }

// Runs headless Chromium on `page` with `what` (--screenshot=..., --dump-dom, ...), standard
// output into `out`; true when it exited 0.
bool chromium(const fs::path& page, const std::string& what, const fs::path& out, int width = 1280,
              int height = 900) {
  const fs::path profile = make_scratch_folder();
  std::string command =
      "chromium --headless=new --disable-gpu --disable-background-networking "
      "--disable-component-update --disable-sync --no-first-run --hide-scrollbars "
      "--user-data-dir='" +
      profile.string() + "' ";
  if (geteuid() == 0) command += "--no-sandbox ";  // the sandbox refuses root
  command += "--window-size=" + std::to_string(width) + "," + std::to_string(height) + " ";
  command += what + " 'file://" + page.string() + "' >'" + out.string() + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  fs::remove_all(profile);
  return status == 0;
}

// What the test script writes into the DOM: facts as "name=value" lines (whether the page fits
// the window's width, what the summary says, what is marked and how wide the streak bands are
// drawn), then one line per chart cell: cell|own|opponent|texts...
constexpr std::string_view CHECK_SCRIPT = R"(<script>
const text = selector => Array.from(document.querySelectorAll(selector), e => e.textContent).join('/');
const widths = selector =>
  Array.from(document.querySelectorAll(selector), e => e.getBoundingClientRect().width.toFixed(1)).join('/');
const running = document.querySelector('svg.trend g:last-of-type polyline.running');
const lines = ['fits=' + (document.documentElement.scrollWidth <= window.innerWidth),
  'empty=' + text('p.empty'), 'drawings=' + document.querySelectorAll('svg').length,
  'counted=' + text('.counted'), 'form=' + text('.form'), 'best=' + text('.best'),
  'worst=' + text('.worst'), 'own heads=' + text('svg.chart .head.own'),
  'own row=' + Array.from(document.querySelectorAll('rect.own-row'), r => r.getAttribute('y')).join('/'),
  'own column=' + Array.from(document.querySelectorAll('rect.own-column'), r => r.getAttribute('x')).join('/'),
  'tooltips=' + document.querySelectorAll('svg.chart g title').length,
  'with figures=' + Array.from(document.querySelectorAll('svg.chart g'), g => g.querySelector('text') ? 1 : 0).reduce((a, b) => a + b, 0),
  'whiskers=' + document.querySelectorAll('line.whisker').length,
  'bands=' + widths('rect.longest-win') + '|' + widths('rect.longest-loss'),
  'running from=' + (running ? running.points[0].x.toFixed(1) : 'none'),
  'widths=' + ['body', 'svg.chart', 'svg.trend', 'svg.bars'].map(selector => {
    const e = document.querySelector(selector);
    if (!e) return 'none';
    const box = e.getBoundingClientRect();
    const style = getComputedStyle(e);
    return (box.width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight)).toFixed(0);
  }).join('/')];
for (const g of document.querySelectorAll('svg.chart g.cell')) {
  const texts = Array.from(g.querySelectorAll('text'), t => t.textContent);
  lines.push(['cell', g.dataset.own, g.dataset.opponent, ...texts].join('|'));
}
const pre = document.createElement('pre');
pre.id = 'check';
pre.style.position = 'absolute';
pre.style.width = '1px';
pre.style.overflow = 'hidden';
pre.textContent = lines.join('\n');
document.body.appendChild(pre);
</script>
)";

// The lines of the check from a dumped DOM.
std::vector<std::string> check_lines(const std::string& dom) {
  const std::size_t start = dom.find("<pre id=\"check\"");
  if (start == std::string::npos) return {};
  const std::size_t open = dom.find('>', start) + 1;
  const std::string text = dom.substr(open, dom.find("</pre>", open) - open);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// "own|opponent" to what the cell must show: "W-L|R%", or "" where the two never met.
std::map<std::string, std::string> matrix_cells(const std::string& json) {
  std::map<std::string, std::string> cells;
  static const std::regex cell(
      R"re(\{"own": "([^"]+)", "opponent": "([^"]+)", "wins": (\d+), "losses": (\d+), "rate": (null|"([0-9.]+)"), "interval": [^}]*\}?\})re");
  for (std::sregex_iterator it(json.begin(), json.end(), cell), end; it != end; ++it) {
    const std::smatch& m = *it;
    cells[m[1].str() + "|" + m[2].str()] =
        m[5] == "null" ? "" : m[3].str() + "-" + m[4].str() + "|" + m[6].str() + "%";
  }
  return cells;
}

// Width and height from a PNG's header.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& png) {
  if (png.size() < 24 || png.substr(1, 3) != "PNG") return {0, 0};
  auto be32 = [&png](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

std::size_t pdf_pages(const std::string& pdf) {
  std::size_t pages = 0;
  for (std::size_t at = 0; (at = pdf.find("/Type /Page", at)) != std::string::npos; ++at) {
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  return pages;
}

struct Checked {
  std::map<std::string, std::string> facts;
  std::vector<std::string> cells;  ///< own|opponent|texts...
};

// The page in `dir`/page.html with the check put in, rendered at `width`.
Checked check_page(const Scratch& dir, int width, bool as_printed = false) {
  std::string page = read_file(dir.path() / "page.html");
  page.insert(page.rfind("</body>"), CHECK_SCRIPT);
  // The print style on the screen, to measure the sheet's layout where a script can.
  if (as_printed) page.replace(page.find("@media print"), 12, "@media all");
  write_file(dir.path() / "check.html", page);
  Checked checked;
  EXPECT_TRUE(chromium(dir.path() / "check.html", "--dump-dom", dir.path() / "dom.html", width));
  for (const std::string& line : check_lines(read_file(dir.path() / "dom.html"))) {
    if (line.starts_with("cell|")) {
      checked.cells.push_back(line.substr(5));
    } else if (const std::size_t equals = line.find('='); equals != std::string::npos) {
      checked.facts[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return checked;
}

// Every cell the page draws shows what `matchup matrix --format json` says of it.
void expect_matrix_figures(const Checked& checked,
                           const std::map<std::string, std::string>& expected) {
  EXPECT_EQ(checked.cells.size(), 121u);
  for (const std::string& line : checked.cells) {
    const std::size_t bar = line.find('|', line.find('|') + 1);
    const std::string key = line.substr(0, bar);
    const std::string shown = bar == std::string::npos ? "" : line.substr(bar + 1);
    ASSERT_TRUE(expected.count(key)) << line;
    EXPECT_EQ(shown, expected.at(key)) << key;
  }
}

fs::path output_folder() {
  const fs::path output = BROWSER_OUTPUT_DIR;
  fs::create_directories(output);
  return output;
}

// A screenshot of the page as it opens, kept with the page beside it; its size and that it is
// not blank.
void keep_screenshot(const Scratch& dir, const std::string& name) {
  const fs::path screenshot = output_folder() / (name + ".png");
  fs::remove(screenshot);
  ASSERT_TRUE(chromium(dir.path() / "page.html", "--screenshot='" + screenshot.string() + "'",
                       dir.path() / "shot.log"));
  fs::copy_file(dir.path() / "page.html", output_folder() / (name + ".html"),
                fs::copy_options::overwrite_existing);
  const std::string png = read_file(screenshot);
  EXPECT_EQ(png_size(png), std::make_pair(1280u, 900u));
  EXPECT_GT(png.size(), 15000u) << "an almost empty picture";
}

TEST(PageInABrowser, ShowsTheMatrixFiguresFitsTheWindowAndPrintsOnOneSheet) {
  if (!have_chromium()) SKIP_OR_FAIL_IN_CI("chromium is not installed (apt-get install chromium)");
  const Scratch dir;
  dir.write_log(fixture_log());
  const CommandResult html = run_command(dir, {"html", "--own", "b", "-o", "page.html"});
  ASSERT_EQ(html.status, 0) << html.err;
  const CommandResult json = run_command(dir, {"matrix", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const std::map<std::string, std::string> expected = matrix_cells(json.out);
  ASSERT_EQ(expected.size(), 121u);
  keep_screenshot(dir, "matchup-html");

  // The shipped page holds no script; a copy with the check in it is rendered instead.
  EXPECT_EQ(read_file(dir.path() / "page.html").find("<script"), std::string::npos);
  for (const int width : {1280, 1024, 800}) {
    SCOPED_TRACE(testing::Message() << "window width " << width);
    const Checked checked = check_page(dir, width);
    ASSERT_FALSE(checked.facts.empty()) << "the check did not run";
    EXPECT_EQ(checked.facts.at("fits"), "true");
    expect_matrix_figures(checked, expected);
    std::size_t met = 0;
    for (const std::string& line : checked.cells) met += line.find("%") != std::string::npos;
    EXPECT_GT(met, 60u) << "the fixture meets most pairings";
    EXPECT_LT(met, 121u) << "the fixture leaves some pairings unmet";
    // A tooltip for every cell and total with figures, none for a blank one.
    EXPECT_EQ(checked.facts.at("tooltips"), checked.facts.at("with figures"));
  }

  ASSERT_TRUE(
      chromium(dir.path() / "page.html",
               "--no-pdf-header-footer --print-to-pdf='" + (dir.path() / "page.pdf").string() + "'",
               dir.path() / "pdf.log"));
  const std::string pdf = read_file(dir.path() / "page.pdf");
  EXPECT_TRUE(pdf.starts_with("%PDF"));
  EXPECT_EQ(pdf_pages(pdf), 1u) << "the page prints on more than one sheet";
  EXPECT_NE(pdf.find("/MediaBox [0 0 594.9"), std::string::npos) << "not A4";
}

struct PageCase {
  const char* name;
  std::string log;
  std::vector<std::string> args;
  std::map<std::string, std::string> facts;  ///< what the check must find, fact by fact
  bool spike_left_out = false;  ///< the series has five matches or more: drawn from its fifth
  friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }
};

class PageAsAPlayerMeetsIt : public testing::TestWithParam<PageCase> {};

// Each page in the window a player opens it in: the facts the check finds, every cell's figures
// against the matrix's JSON, the page within the window's width; a screenshot of each is kept.
TEST_P(PageAsAPlayerMeetsIt, ShowsWhatThePlayerActsOn) {
  if (!have_chromium()) SKIP_OR_FAIL_IN_CI("chromium is not installed (apt-get install chromium)");
  const PageCase& c = GetParam();
  const Scratch dir;
  dir.write_log(c.log);
  std::vector<std::string> args = {"html", "-o", "page.html"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const CommandResult html = run_command(dir, args);
  ASSERT_EQ(html.status, 0) << html.err;
  keep_screenshot(dir, std::string("page-") + c.name);
  const Checked checked = check_page(dir, 800);
  ASSERT_FALSE(checked.facts.empty()) << "the check did not run";
  EXPECT_EQ(checked.facts.at("fits"), "true");
  for (const auto& [fact, value] : c.facts) EXPECT_EQ(checked.facts.at(fact), value) << fact;
  if (c.log.empty()) {
    EXPECT_TRUE(checked.cells.empty());
    return;
  }
  std::vector<std::string> matrix = {"matrix", "--format", "json"};
  matrix.insert(matrix.end(), c.args.begin(), c.args.end());
  std::erase(matrix, "--own");
  std::erase_if(matrix, [](const std::string& a) { return a.size() == 1; });
  expect_matrix_figures(checked, matrix_cells(run_command(dir, matrix).out));
  if (c.spike_left_out) {
    EXPECT_GT(std::stod(checked.facts.at("running from")), 52.5) << "drawn from the first match";
  }
  // The longest runs stay visible on a window of 800 pixels, however long the log.
  const std::string bands = checked.facts.at("bands");
  for (std::size_t at = 0; at < bands.size();) {
    const std::size_t end = std::min(bands.find_first_of("/|", at), bands.size());
    if (end > at) {
      EXPECT_GE(std::stod(bands.substr(at, end - at)), 3.0) << bands;
    }
    at = end + 1;
  }
}

// The lines from `from` to `to` whose own character is `own`, as the plain reading finds them.
int own_lines(const std::string& log, Own own, std::size_t from, std::size_t to) {
  const std::vector<LineFields> lines = plain_lines(log);
  int count = 0;
  for (std::size_t n = from; n <= std::min(to, lines.size()); ++n) count += lines[n - 1].own == own;
  return count;
}

std::string three_matches() {
  return to_file_text(format_score_line(1, Own{'a'}, Opponent{'b'}, Outcome::win)) +
         to_file_text(format_score_line(2, Own{'a'}, Opponent{'c'}, Outcome::loss)) +
         to_file_text(format_score_line(3, Own{'k'}, Opponent{'a'}, Outcome::win));
}

std::string one_win_of_five() {
  std::string log = to_file_text(format_score_line(1, Own{'a'}, Opponent{'b'}, Outcome::win));
  for (int n = 2; n <= 5; ++n)
    log += to_file_text(format_score_line(n, Own{'a'}, Opponent{'b'}, Outcome::loss));
  return log;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageAsAPlayerMeetsIt,
    testing::Values(
        // Nothing to draw: the page says how to record the first match instead.
        PageCase{"empty",
                 "",
                 {},
                 {{"drawings", "0"},
                  {"counted", "全試合中 0試合"},
                  {"empty",
                   "まだ試合がありません。試合のあとに matchup record 自キャラ 相手 win "
                   "(負けは loss、例: matchup record a b win) と打つか、matchup のメニューの"
                   "「1:勝敗カウント」で記録すると、ここに相性表と勝率の推移が出ます。"}}},
        // Too few matches for a best or a worst; a series this short is drawn from its first
        // match, at the plot's left edge.
        PageCase{"three",
                 three_matches(),
                 {},
                 {{"drawings", "3"},
                  {"counted", "全試合中 3試合"},
                  {"form", "○●○"},
                  {"best", "得意: なし"},
                  {"worst", "苦手: なし"},
                  {"whiskers", "9"},
                  {"running from", "52.0"},
                  {"own heads", ""}}},
        // One win in five against one opponent: worst, and no best for want of another.
        PageCase{"losing",
                 one_win_of_five(),
                 {"--own", "a"},
                 {{"best", "得意: なし"}, {"worst", "苦手: 魔理沙 20.00% (3.62–62.45%)"}}},
        // --own marks its row and column: 魔理沙's row at y 80, column at x 162.
        PageCase{"own",
                 fixture_log(),
                 {"--own", "b"},
                 {{"own heads", "魔理沙/魔理沙"}, {"own row", "80.0"}, {"own column", "162.0"}}},
        // A thousand matches: the line starts at the series' fifth match, not at a spike of
        // 0% or 100% at its first.
        PageCase{
            "thousand",
            fixture_log(1000, 7),
            {"--own", "b", "--from", "101", "--to", "1000"},
            {{"counted", "101～1000行目中 " +
                             std::to_string(own_lines(fixture_log(1000, 7), Own{'b'}, 101, 1000)) +
                             "試合"}},
            true}),
    [](const auto& info) { return std::string(info.param.name); });

// Printed, the trend and the bars each take the sheet's whole width, as the chart does: the
// print style applied on a window as wide as an A4 sheet within its margins (190 mm, 718 px).
TEST(PageInABrowser, PrintedTheDrawingsTakeTheSheetsWidth) {
  if (!have_chromium()) SKIP_OR_FAIL_IN_CI("chromium is not installed (apt-get install chromium)");
  const Scratch dir;
  dir.write_log(fixture_log());
  ASSERT_EQ(run_command(dir, {"html", "--own", "b", "-o", "page.html"}).status, 0);
  const Checked printed = check_page(dir, 718, true);
  ASSERT_FALSE(printed.facts.empty()) << "the check did not run";
  const std::string widths = printed.facts.at("widths");  // body/chart/trend/bars
  const std::string body = widths.substr(0, widths.find('/'));
  EXPECT_EQ(widths, body + "/" + body + "/" + body + "/" + body);
  // On the screen too, each is as wide as the page's column.
  const Checked shown = check_page(dir, 1280);
  const std::string on_screen = shown.facts.at("widths");
  const std::string column = on_screen.substr(0, on_screen.find('/'));
  EXPECT_EQ(on_screen, column + "/" + column + "/" + column + "/" + column);
}

}  // namespace

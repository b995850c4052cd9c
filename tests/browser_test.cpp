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
#include "session.h"

namespace {

namespace fs = std::filesystem;

// 600 matches: the player mostly as 魔理沙 in streaky runs, some pairings never met, some met
// only a few times.
std::string fixture_log() {
  std::mt19937 random(42);
  std::string log;
  bool won = true;
  for (int n = 1; n <= 600; ++n) {
    const char own = random() % 3 == 0 ? static_cast<char>('a' + random() % 11) : 'b';
    char opponent = static_cast<char>('a' + random() % 11);
    if ((own - 'a') * 3 % 11 == opponent - 'a' && own != 'b') opponent = 'k';  // never met
    if (random() % 5 == 0) won = !won;
    log += to_file_text(format_score_line(n, own, opponent, won ? WIN_CODE : LOSS_CODE));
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

// What the test script writes into the DOM: whether the page fits the window's width, then one
// line per chart cell: own|opponent|texts...
constexpr std::string_view CHECK_SCRIPT = R"(<script>
const lines = ['fits=' + (document.documentElement.scrollWidth <= window.innerWidth)];
for (const g of document.querySelectorAll('svg.chart g.cell')) {
  const texts = Array.from(g.querySelectorAll('text'), t => t.textContent);
  lines.push([g.dataset.own, g.dataset.opponent, ...texts].join('|'));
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

  // The screenshot, kept where it can be looked at.
  const fs::path output = BROWSER_OUTPUT_DIR;
  fs::create_directories(output);
  const fs::path screenshot = output / "matchup-html.png";
  fs::remove(screenshot);
  ASSERT_TRUE(chromium(dir.path() / "page.html", "--screenshot='" + screenshot.string() + "'",
                       dir.path() / "shot.log"));
  fs::copy_file(dir.path() / "page.html", output / "matchup-html.html",
                fs::copy_options::overwrite_existing);
  const std::string png = read_file(screenshot);
  EXPECT_EQ(png_size(png), std::make_pair(1280u, 900u));
  EXPECT_GT(png.size(), 40000u) << "an almost empty picture";

  // The shipped page holds no script; a copy with the check in it is rendered instead.
  std::string page = read_file(dir.path() / "page.html");
  EXPECT_EQ(page.find("<script"), std::string::npos);
  page.insert(page.rfind("</body>"), CHECK_SCRIPT);
  write_file(dir.path() / "check.html", page);
  for (const int width : {1280, 1024, 800}) {
    SCOPED_TRACE(testing::Message() << "window width " << width);
    ASSERT_TRUE(chromium(dir.path() / "check.html", "--dump-dom", dir.path() / "dom.html", width));
    const std::vector<std::string> lines = check_lines(read_file(dir.path() / "dom.html"));
    ASSERT_FALSE(lines.empty()) << "the check did not run";
    EXPECT_EQ(lines[0], "fits=true");
    EXPECT_EQ(lines.size(), 1 + 121u);
    std::size_t met = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::size_t bar = lines[i].find('|', lines[i].find('|') + 1);
      const std::string key = lines[i].substr(0, bar);
      const std::string shown = bar == std::string::npos ? "" : lines[i].substr(bar + 1);
      ASSERT_TRUE(expected.count(key)) << lines[i];
      EXPECT_EQ(shown, expected.at(key)) << key;
      met += !shown.empty();
    }
    EXPECT_GT(met, 60u) << "the fixture meets most pairings";
    EXPECT_LT(met, 121u) << "the fixture leaves some pairings unmet";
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

}  // namespace

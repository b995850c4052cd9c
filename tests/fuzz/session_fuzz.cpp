// Any bytes as standard input to the whole program, on a small log: it must end with status 0
// and its farewell, and leave the log as it was plus only whole lines of recorded matches,
// numbered on from the lines already there.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "app/main_menu.h"
#include "log/line_fields.h"
#include "log/score_file.h"
#include "log/score_line.h"
#include "log/text_mode.h"
#include "tests/fuzz/scratch.h"

namespace {

const std::string LOG_BEFORE =
    to_file_text(format_score_line(1, Own{'a'}, Opponent{'b'}, Outcome::win) + "\n" +
                 format_score_line(3, Own{'e'}, Opponent{'i'}, Outcome::loss) + "hand edit\n");
constexpr std::int64_t LINES_BEFORE = 4;
const std::string FAREWELL = "\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\n";  // 終了します\n

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "session fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  enter_scratch_folder();
  std::ofstream(SCORE_FILE_NAME, std::ios::binary | std::ios::trunc) << LOG_BEFORE;
  std::ofstream("input", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!std::freopen("input", "rb", stdin) || !std::freopen("output", "wb", stdout)) std::abort();

  const int status = run_main_menu();
  std::fflush(stdout);

  if (status != 0) fail("status is not 0");
  if (!read_file("output").ends_with(FAREWELL)) fail("the farewell is not last");
  const std::string log = read_file(SCORE_FILE_NAME);
  if (!log.starts_with(LOG_BEFORE)) fail("the old log changed");
  std::int64_t number = LINES_BEFORE;
  for (std::size_t at = LOG_BEFORE.size(); at < log.size();) {
    const std::size_t end = log.find("\r\n", at);
    if (end == std::string::npos) fail("a torn line");
    const std::string_view body = std::string_view(log).substr(at, end - at);
    const LineFields fields = parse_fields(std::string(body) + "\n");
    if (!is_match(fields) || !is_character(fields.own)) fail("a line not in the written shape");
    if (std::string(body) + "\n" !=
        format_score_line(++number, fields.own, fields.opponent, fields.outcome)) {
      fail("a line out of number");
    }
    at = end + 2;
  }
  return 0;
}

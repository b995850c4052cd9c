// Any bytes as score.txt: the report must come out whole, one line per opponent in roster order,
// and count exactly the lines that the plain reading accepts, for every selection and skip; the
// command line's figures read in parts must be those of the reading in one part, and its export
// read in chunks the bytes of the export read in one piece at a time.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "forms/export.h"
#include "forms/win_rate.h"
#include "stats/report.h"
#include "tests/fuzz/scratch.h"
#include "tests/plain_tally.h"

namespace {

[[noreturn]] void fail(const char* what, Own selection, std::int64_t skip) {
  std::fprintf(stderr, "report fuzz: %s (selection %c, skip %lld)\n", what, letter_of(selection),
               static_cast<long long>(skip));
  std::abort();
}

void check_shape(const std::string& report, Own selection, std::int64_t skip) {
  std::size_t at = 0;
  const auto next_line = [&] {
    const std::size_t end = report.find('\n', at);
    if (end == std::string::npos) fail("a line without its line end", selection, skip);
    const std::string_view line = std::string_view(report).substr(at, end - at);
    at = end + 1;
    return line;
  };
  if (selection != Own::all &&
      !next_line().ends_with(std::string(" ") + std::string(code_to_name(selection)))) {
    fail("no header", selection, skip);
  }
  for (char c = FIRST_CHARACTER; c <= LAST_CHARACTER; ++c) {
    if (!next_line().starts_with(std::string(code_to_name(Opponent{c})) + " ")) {
      fail("opponent out of order", selection, skip);
    }
  }
  if (at != report.size()) fail("more than eleven opponents", selection, skip);
}

bool same_figures(const ReportFigures& a, const ReportFigures& b) {
  if (a.total != b.total || a.runs != b.runs) return false;
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    if (a.against[i].tally != b.against[i].tally || a.against[i].runs != b.against[i].runs) {
      return false;
    }
  }
  return true;
}

std::string exported;

bool keep(std::string_view piece) {
  exported += piece;
  return true;
}

std::string export_of(const ScoreFile& file, ExportForm form, std::int64_t part_bytes) {
  exported.clear();
  if (export_log(file, {}, form, {keep}, part_bytes) != LOG_OK) fail("no export", Own::all, 0);
  return exported;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  enter_scratch_folder();
  const std::string log(reinterpret_cast<const char*>(data), size);
  std::ofstream(SCORE_FILE_NAME, std::ios::binary | std::ios::trunc) << log;
  ScoreFile file;
  if (!open_score_file(file)) {
    // A log in UTF-16 is refused, never read: that refusal is the only way opening may fail.
    const bool utf16 = log.starts_with("\xff\xfe") || log.starts_with("\xfe\xff");
    if (utf16 && file.in_utf16) return 0;
    std::abort();
  }
  if (file.in_utf16) std::abort();
  const std::int64_t lines = plain_line_count(log);
  if (count_lines(file) != lines) fail("line count differs from the plain reading", Own::all, 0);
  for (char letter = FIRST_CHARACTER; letter <= letter_of(Own::all); ++letter) {
    const Own selection{letter};
    for (std::int64_t skip :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1}, lines / 2, lines}) {
      const LogWindow window = skip == 0 ? LogWindow{} : LogWindow{lines - skip};
      const std::optional<std::string> report = build_report(file, selection, window);
      if (!report) fail("no report", selection, skip);
      check_shape(*report, selection, skip);
      if (*report != format_report(selection, plain_tally(log, selection, skip))) {
        fail("counts differ from the plain reading", selection, skip);
      }
      // Parts of a few bytes, so that even a short log is read on several threads.
      MatchTable in_parts;
      if (!tally_log(file, window, in_parts, 64)) fail("no tally in parts", selection, skip);
      if (against_each(in_parts, selection) != plain_tally(log, selection, skip)) {
        fail("counts in parts differ from the plain reading", selection, skip);
      }
      ReportFigures in_one;
      ReportFigures in_parts_figures;
      if (!build_report_figures(file, selection, window, in_one, 0) ||
          !build_report_figures(file, selection, window, in_parts_figures, 64)) {
        fail("no report figures", selection, skip);
      }
      if (!same_figures(in_parts_figures, in_one)) {
        fail("figures in parts differ from those in one part", selection, skip);
      }
    }
  }
  // Parts of a few bytes, so that a short log is read in chunks of four and of 64 bytes.
  for (const ExportForm form : {ExportForm::csv, ExportForm::json}) {
    if (export_of(file, form, 64) != export_of(file, form, 0) ||
        export_of(file, form, 1024) != export_of(file, form, 0)) {
      fail("export in chunks differs from the export in one piece", Own::all, 0);
    }
  }
  close_score_file(file);
  return 0;
}

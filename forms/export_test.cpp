// The export read in chunks on several threads writes the same bytes as the export read in one
// piece at a time, and both are the records of the plain reading, one by one.
#include "forms/export.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>

#include "forms/report_csv.h"
#include "forms/report_json.h"
#include "tests/log_folder.h"
#include "tests/plain_reading.h"

#include <optional>

namespace {

std::string exported;

bool keep(std::string_view piece) {
  exported += piece;
  return true;
}

std::string plain_export(std::string_view log, ExportForm form, const ExportFacts& facts = {}) {
  std::string out(form == ExportForm::csv ? export_csv_start() : EXPORT_JSON_START);
  bool first = true;
  std::int64_t number = 0;
  for (const LineFields& f : plain_lines(log)) {
    ++number;
    if (!is_match(f)) continue;
    if (facts.choice && !facts.choice->chosen.has(number)) continue;
    std::optional<FactTime> date;
    std::string_view rival;
    if (facts.dates && number <= static_cast<std::int64_t>(facts.dates->lines.size())) {
      const LineDate& d = facts.dates->lines[static_cast<std::size_t>(number - 1)];
      if (d.dated()) date = d.time();
      if (d.rival != NO_RIVAL) rival = facts.dates->rivals[d.rival];
    }
    if (form == ExportForm::csv) {
      append_export_csv(out, number, f, date, rival);
    } else {
      append_export_json(out, first, number, f, date, rival);
    }
    first = false;
  }
  if (form == ExportForm::json) out += first ? "]\n" : EXPORT_JSON_END;
  return out;
}

class ExportTest : public LogFolder {};

TEST_F(ExportTest, InChunksAsInOnePieceAsThePlainRecords) {
  std::mt19937 random(13);
  for (int round = 0; round < 12; ++round) {
    const std::string log = random_log_by_turns(random, round);
    open_log(log);
    for (const ExportForm form : {ExportForm::csv, ExportForm::json}) {
      const std::string plain = plain_export(log, form);
      for (const std::int64_t part_bytes :
           {std::int64_t{0}, std::int64_t{1024}, std::int64_t{20000}}) {
        exported.clear();
        ASSERT_EQ(export_log(file_, {}, form, {keep}, part_bytes), LOG_OK);
        ASSERT_EQ(exported, plain) << "round " << round << ", parts of " << part_bytes;
      }
    }
  }
}

// With the facts file every record ends in its date and rival, written by digits as
// fact_time_text writes them, whatever the offset and the day; a choice leaves the rest out.
TEST_F(ExportTest, DatesAndRivalsAsThePlainRecords) {
  std::mt19937 random(31);
  for (int round = 0; round < 8; ++round) {
    const std::string log = random_log_by_turns(random, round);
    open_log(log);
    LineDates dates;
    dates.rivals = {"たろう", "a,b", "say \"hi\""};
    dates.lines.resize(static_cast<std::size_t>(plain_line_count(log)) + 1);
    std::int64_t at = -400000000 + static_cast<std::int64_t>(random() % 100000000) * 40;
    for (LineDate& d : dates.lines) {
      at += random() % 200000;
      if (random() % 5 == 0) continue;
      d.at = at;
      d.offset = (static_cast<std::int32_t>(random() % 57) - 28) * 1800;
      if (random() % 3 == 0) d.rival = static_cast<std::uint32_t>(random() % 3);
    }
    LineChoice choice;
    choice.chosen.resize(static_cast<std::int64_t>(dates.lines.size()));
    for (std::size_t n = 1; n <= dates.lines.size(); ++n) {
      if (random() % 3 != 0) choice.chosen.add(static_cast<std::int64_t>(n));
    }
    settle_choice(choice);
    for (const ExportForm form : {ExportForm::csv, ExportForm::json}) {
      for (const ExportFacts facts : {ExportFacts{&dates, nullptr}, ExportFacts{&dates, &choice}}) {
        const std::string plain = plain_export(log, form, facts);
        for (const std::int64_t part_bytes : {std::int64_t{0}, std::int64_t{20000}}) {
          exported.clear();
          ASSERT_EQ(export_log(file_, {}, form, {keep}, part_bytes, facts), LOG_OK);
          ASSERT_EQ(exported, plain) << "round " << round << ", parts of " << part_bytes;
        }
      }
    }
  }
}

// A read error leaves the JSON open, whichever way the log was read.
TEST_F(ExportTest, AReadErrorLeavesTheDocumentOpen) {
  std::string log;
  for (int i = 1; i <= 20000; ++i)
    log += to_file_text(format_score_line(i, Own{'a'}, Opponent{'b'}, Outcome::win));
  open_log(log);
  file_.handle.failing_reads_from = std::int64_t{READ_BLOCK_SIZE} * 5;
  for (const std::int64_t part_bytes : {std::int64_t{0}, std::int64_t{1024}, std::int64_t{20000}}) {
    exported.clear();
    EXPECT_EQ(export_log(file_, {}, ExportForm::json, {keep}, part_bytes),
              (LogStatus{LogFailure::read, EIO}))
        << "parts of " << part_bytes;
    EXPECT_FALSE(exported.ends_with(EXPORT_JSON_END)) << "parts of " << part_bytes;
    EXPECT_TRUE(plain_export(log, ExportForm::json).starts_with(exported));
  }
}

// An output that takes some pieces and then fails.
struct FailingOutput {
  int room = 0;  ///< the pieces it takes before it fails
  int writes = 0;
};

bool write_until_full(FailingOutput& out) { return ++out.writes <= out.room; }

// A failed write ends the export there, and the reading with it: nothing more is written, and
// the rest of the log is not read for nothing.
TEST_F(ExportTest, AFailedWriteEndsTheExportAndTheReading) {
  std::string log;
  for (int i = 1; i <= 100000; ++i)
    log += to_file_text(format_score_line(i, Own{'c'}, Opponent{'k'}, Outcome::loss));
  open_log(log);
  std::atomic<std::int64_t>& bytes_read = count_bytes_read();
  for (const std::int64_t part_bytes : {std::int64_t{0}, std::int64_t{1024}, std::int64_t{20000}}) {
    for (const int room : {0, 2}) {
      bytes_read = 0;
      FailingOutput out{room};
      EXPECT_EQ(export_log(
                    file_, {}, ExportForm::json,
                    [&out](std::string_view) { return write_until_full(out); }, part_bytes),
                EXPORT_CUT);
      EXPECT_EQ(out.writes, room + 1) << "parts of " << part_bytes;
      EXPECT_LT(bytes_read.load(), static_cast<std::int64_t>(log.size()) / 4)
          << "parts of " << part_bytes;
    }
  }
}

}  // namespace

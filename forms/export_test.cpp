// The export read in chunks on several threads writes the same bytes as the export read in one
// piece at a time, and both are the records of the plain reading, one by one.
#include "forms/export.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "forms/report_csv.h"
#include "forms/report_json.h"
#include "log/facts.h"
#include "log/facts_in_order.h"
#include "tests/log_folder.h"
#include "tests/plain_reading.h"
#include "tests/written_lines.h"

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

// The lines of a log and the records of its facts file, one a string each with its line end, for
// the hand edits below.
struct Edited {
  std::vector<std::string> lines;
  std::vector<std::string> records;
  std::string join(const std::vector<std::string>& parts, std::string head = {}) const {
    for (const std::string& part : parts) head += part;
    return head;
  }
};

// 600 matches, each with its record as recording writes it: a match every three minutes at
// +09:00, a rival on every fifth, one of them a name CSV must quote.
Edited written_with_facts() {
  Edited e;
  const std::vector<std::string> rivals = {"たろう", "a,b", "say \"hi\""};
  for (std::int64_t n = 1; n <= 600; ++n) {
    const std::string line = varied_lines(n, n);
    e.lines.push_back(line);
    std::string_view bytes(line);
    bytes.remove_suffix(2);
    const std::string fields =
        n % 5 == 0 ? "vs=" + rivals[static_cast<std::size_t>(n / 5) % rivals.size()] : "";
    e.records.push_back(format_fact(
        {n, line_fingerprint(bytes), fact_time_text({1798729200 + n * 180, 9 * 3600}), fields}));
  }
  return e;
}

// The export with the facts read beside the lines writes, after each hand edit of either file,
// the very bytes of the export from the facts aligned in full first, at every size of chunk:
// where the records stand in place it is read in step, and from where they do not, again.
TEST_F(ExportTest, FactsReadBesideTheLinesAsAlignedInFull) {
  const auto swap = [](std::vector<std::string>& v, std::size_t a, std::size_t b) {
    std::swap(v[a], v[b]);
  };
  const std::vector<std::pair<const char*, std::function<void(Edited&)>>> edits = {
      {"as written", [](Edited&) {}},
      {"a line deleted", [](Edited& e) { e.lines.erase(e.lines.begin() + 299); }},
      {"a line inserted",
       [](Edited& e) {
         e.lines.insert(e.lines.begin() + 199, match_line(7, Own{'k'}, Opponent{'a'}, true));
       }},
      {"a line edited",
       [](Edited& e) { e.lines[249] = match_line(250, Own{'j'}, Opponent{'j'}, false); }},
      {"two lines swapped", [&](Edited& e) { swap(e.lines, 99, 100); }},
      {"the last record twice", [](Edited& e) { e.records.push_back(e.records.back()); }},
      {"an early record again at the end", [](Edited& e) { e.records.push_back(e.records[9]); }},
      {"two records out of order", [&](Edited& e) { swap(e.records, 49, 50); }},
      {"a torn last record", [](Edited& e) { e.records.back().pop_back(); }},
      {"session marks between records",
       [](Edited& e) {
         for (std::size_t i = 0; i < e.records.size(); i += 37)
           e.records[i] += "session\t2027-01-01T09:00:00+09:00\n# a comment\n";
       }},
      {"CR LF line ends",
       [](Edited& e) {
         for (std::string& record : e.records) {
           record.pop_back();  // its LF
           record += "\r\n";
         }
       }},
      {"a facts file far shorter than the log", [](Edited& e) { e.records.resize(20); }},
      {"a first part undated",
       [](Edited& e) { e.records.erase(e.records.begin(), e.records.begin() + 300); }},
      {"a first part undated, its first record's line edited",
       [](Edited& e) {
         e.records.erase(e.records.begin(), e.records.begin() + 300);
         e.lines.erase(e.lines.begin() + 150);
       }},
      {"undated lines in the middle",
       [](Edited& e) { e.records.erase(e.records.begin() + 279, e.records.begin() + 330); }},
      {"the log's last lines deleted", [](Edited& e) { e.lines.resize(550); }},
      {"no record at all", [](Edited& e) { e.records.clear(); }},
      {"a line no record reads, and an offset written -00:00",
       [](Edited& e) {
         e.records[3] += "12 not a record\n";
         const std::string_view bytes(e.lines[5].data(), e.lines[5].size() - 2);
         e.records[5] = format_fact({6, line_fingerprint(bytes), "2027-01-01T00:00:00-00:00", ""});
       }},
  };
  const std::vector<LogWindow> windows = {
      {}, {std::nullopt, std::nullopt, 400}, {std::nullopt, 120, 480}};
  for (const auto& [name, edit] : edits) {
    Edited e = written_with_facts();
    edit(e);
    open_log(e.join(e.lines));
    write_file(facts_path(file_.path), e.join(e.records, std::string(FACTS_HEADER)));
    LineDates dates;
    ASSERT_EQ(read_line_dates(file_, dates), LOG_OK) << name;
    for (const LogWindow& window : windows) {
      for (const ExportForm form : {ExportForm::csv, ExportForm::json}) {
        exported.clear();
        ASSERT_EQ(export_log(file_, window, form, {keep}, PART_BYTES, {&dates, nullptr}), LOG_OK);
        const std::string aligned = exported;
        for (const std::int64_t part_bytes :
             {std::int64_t{64}, std::int64_t{640}, std::int64_t{16000}}) {
          FactsInOrder facts;
          ASSERT_EQ(open_facts_in_order(file_, facts, part_bytes), LOG_OK) << name;
          exported.clear();
          ASSERT_EQ(export_log(file_, window, form, {keep}, part_bytes, {nullptr, nullptr, &facts}),
                    LOG_OK);
          ASSERT_EQ(exported, aligned)
              << name << ", parts of " << part_bytes << ", lines from " << window.from.value_or(1);
        }
      }
    }
  }
}

// Where the records stand as recording wrote them, the export reads the log once, its facts
// beside it; after a hand edit it reads the log again, for the facts aligned in full.
TEST_F(ExportTest, FactsInPlaceAreReadWithTheLogInOnePass) {
  for (const bool edited : {false, true}) {
    Edited e = written_with_facts();
    if (edited) e.lines.erase(e.lines.begin() + 299);
    const std::string log = e.join(e.lines);
    open_log(log);
    write_file(facts_path(file_.path), e.join(e.records, std::string(FACTS_HEADER)));
    FactsInOrder facts;
    ASSERT_EQ(open_facts_in_order(file_, facts), LOG_OK);
    std::atomic<std::int64_t>& bytes_read = count_bytes_read();
    exported.clear();
    ASSERT_EQ(
        export_log(file_, {}, ExportForm::csv, {keep}, PART_BYTES, {nullptr, nullptr, &facts}),
        LOG_OK);
    const auto size = static_cast<std::int64_t>(log.size());
    if (edited) {
      EXPECT_GE(bytes_read.load(), 2 * size);
    } else {
      EXPECT_EQ(bytes_read.load(), size);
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

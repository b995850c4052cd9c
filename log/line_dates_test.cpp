#include "log/line_dates.h"

#include <gtest/gtest.h>

#include <random>

#include "log/chosen_lines.h"
#include "log/facts.h"
#include "log/file.h"
#include "log/line_fields.h"
#include "log/score_line.h"
#include "tests/log_folder.h"

namespace {

constexpr const char* FACTS = "score.meta.txt";

using LineDatesTest = LogFolder;

// A log of `count` lines as recording writes them, and its facts file with a record for each,
// every third naming a rival, times a few minutes apart.
struct Written {
  std::vector<std::string> lines;  ///< with their line ends
  std::vector<std::string> facts;  ///< the records' lines, LF included
};

Written written_log(std::mt19937& random, int count) {
  Written w;
  std::int64_t at = 1798184703;
  for (int n = 1; n <= count; ++n) {
    const Own own = code_of_index<Own>(random() % 11);
    const Opponent opponent = code_of_index<Opponent>(random() % 11);
    const std::string line =
        format_score_line(n, own, opponent, random() % 2 ? Outcome::win : Outcome::loss);
    w.lines.push_back(line.substr(0, line.size() - 1) + "\r\n");
    at += 60 + static_cast<std::int64_t>(random() % 600);
    FactRecord record{n, line_fingerprint(line.substr(0, line.size() - 1)),
                      fact_time_text({at, 9 * 3600}),
                      n % 3 == 0 ? "vs=相手" + std::to_string(n % 4) : ""};
    w.facts.push_back(format_fact(record));
  }
  return w;
}

std::string joined(const std::vector<std::string>& pieces, std::string_view head = {}) {
  std::string all(head);
  for (const std::string& piece : pieces) all += piece;
  return all;
}

// What the dates should be, the plain way: the facts file read whole, aligned by align_facts.
std::vector<LineDate> plain_dates(const ScoreFile& file, std::vector<std::string>& rival_of) {
  std::vector<std::uint32_t> prints;
  EXPECT_TRUE(log_fingerprints(file, prints));
  FactsRead read;
  EXPECT_TRUE(read_facts(FACTS, read));
  const auto dating = align_facts(prints, read.records);
  std::vector<LineDate> dates(prints.size());
  rival_of.assign(prints.size(), "");
  for (std::size_t n = 0; n < dating.size(); ++n) {
    if (!dating[n]) continue;
    const FactRecord& record = read.records[*dating[n]];
    const FactTime time = *parse_fact_time(record.time);
    dates[n].at = time.at;
    dates[n].offset = time.offset;
    rival_of[n] = std::string(fact_rival(record.fields));
  }
  return dates;
}

void expect_as_aligned(const ScoreFile& file, std::int64_t part_bytes, const std::string& what) {
  std::vector<std::string> rival_of;
  const std::vector<LineDate> want = plain_dates(file, rival_of);
  LineDates dates;
  ASSERT_TRUE(read_line_dates(file, dates, part_bytes)) << what;
  ASSERT_EQ(dates.lines.size(), want.size()) << what;
  std::int64_t dated = 0;
  for (std::size_t n = 0; n < want.size(); ++n) {
    const LineDate& got = dates.lines[n];
    EXPECT_EQ(got.at, want[n].at) << what << ", line " << n + 1;
    EXPECT_EQ(got.offset, want[n].offset) << what << ", line " << n + 1;
    const std::string rival = got.rival == NO_RIVAL ? "" : dates.rivals.at(got.rival);
    EXPECT_EQ(rival, rival_of[n]) << what << ", line " << n + 1;
    dated += want[n].dated();
  }
  EXPECT_EQ(dates.dated, dated) << what;
}

// The lines a consumer gets of `choice`, with their positions, put in place at the join, and
// where given, the part each came in.
std::vector<std::pair<std::int64_t, LineFields>> lines_handed(
    const ScoreFile& file, const LineChoice& choice, std::int64_t part_bytes, std::int64_t& undated,
    std::vector<std::size_t>* part_of = nullptr) {
  std::vector<std::pair<std::int64_t, LineFields>> got;
  std::vector<std::vector<std::pair<std::int64_t, LineFields>>> parts(MOST_PARTS);
  const auto take = [&](std::size_t part, const LineBatch& batch) {
    EXPECT_FALSE(batch.lines.empty());
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
      parts[part].emplace_back(batch.first_line + static_cast<std::int64_t>(i), batch.lines[i]);
    }
  };
  // Later parts count from 1 at their own first line.
  std::int64_t next = choice.first;
  const auto join = [&](std::size_t part) {
    const std::int64_t shift = part == 0 ? 0 : next - 1;
    for (auto [line, f] : parts[part]) {
      got.emplace_back(line + shift, f);
      if (part_of) part_of->push_back(part);
    }
    if (!parts[part].empty()) next = got.back().first + 1;
  };
  EXPECT_TRUE(read_chosen_in_parts(file, choice, {take, join}, undated, part_bytes));
  return got;
}

// A choice by the facts alone, read with the log, against the same choice of the dates read
// whole and aligned: the same lines chosen and left undated, and the same lines handed on from
// where the choosing found the lines to start as from a count of the log's lines.
void expect_chosen_as_dated(const ScoreFile& file, std::int64_t part_bytes,
                            const std::string& what) {
  LineDates dates;
  ASSERT_TRUE(read_line_dates(file, dates, 0)) << what;
  std::vector<FactFilter> filters(4);
  filters[0].by_date = true;
  filters[0].from = 1798184703 + 3000;
  filters[1].by_date = true;
  filters[1].before = 1798184703 + 9000;
  filters[1].first = 5;
  filters[1].last = 30;
  filters[2].rival = "相手1";
  filters[3].rival = "だれでもない";
  for (const FactFilter& filter : filters) {
    LineChoice want;
    bool want_known = false;
    choose_dated(dates, filter, want, want_known);
    LineChoice got;
    bool known = false;
    ASSERT_TRUE(choose_by_facts(file, filter, got, known, part_bytes)) << what;
    EXPECT_EQ(got.chosen.bits, want.chosen.bits) << what;
    EXPECT_EQ(got.undated.bits, want.undated.bits) << what;
    EXPECT_EQ(std::tie(got.first, got.last, got.count, got.undated_count),
              std::tie(want.first, want.last, want.count, want.undated_count))
        << what;
    EXPECT_EQ(known, want_known) << what;
    // The same lines in the same parts, as some figures are taken where a part ends.
    std::int64_t undated = -1;
    std::int64_t want_undated = -1;
    std::vector<std::size_t> parts;
    std::vector<std::size_t> want_parts;
    EXPECT_EQ(lines_handed(file, got, part_bytes, undated, &parts),
              lines_handed(file, want, part_bytes, want_undated, &want_parts))
        << what;
    EXPECT_EQ(parts, want_parts) << what;
    EXPECT_EQ(undated, want_undated) << what;
  }
}

// Read in parts of a few hundred bytes, so that the parts' cuts fall everywhere in the lines,
// and in one: the same dates as the facts file read whole and aligned, after every kind of
// hand edit.
TEST_F(LineDatesTest, DateTheLinesAsAlignFactsDoes) {
  std::mt19937 random(26);
  struct Edit {
    const char* name;
    void (*apply)(Written&, std::mt19937&);
  };
  const Edit edits[] = {
      {"none", [](Written&, std::mt19937&) {}},
      {"a line deleted",
       [](Written& w, std::mt19937& r) { w.lines.erase(w.lines.begin() + r() % w.lines.size()); }},
      {"a line inserted",
       [](Written& w, std::mt19937& r) {
         w.lines.insert(w.lines.begin() + r() % w.lines.size(), "メモ\r\n");
       }},
      {"a line edited", [](Written& w, std::mt19937& r) { w.lines[r() % w.lines.size()] += "x"; }},
      {"two lines swapped",
       [](Written& w, std::mt19937& r) {
         const std::size_t i = r() % (w.lines.size() - 1);
         std::swap(w.lines[i], w.lines[i + 1]);
       }},
      {"a record deleted",
       [](Written& w, std::mt19937& r) { w.facts.erase(w.facts.begin() + r() % w.facts.size()); }},
      {"records swapped",
       [](Written& w, std::mt19937& r) {
         const std::size_t i = r() % (w.facts.size() - 1);
         std::swap(w.facts[i], w.facts[i + 1]);
       }},
      {"a record written twice",
       [](Written& w, std::mt19937& r) {
         const std::size_t i = r() % w.facts.size();
         w.facts.insert(w.facts.begin() + i + 1, w.facts[i]);
       }},
      {"the facts file cut short, the last record torn",
       [](Written& w, std::mt19937& r) {
         w.facts.resize(w.facts.size() / 2);
         w.facts.back().resize(w.facts.back().size() - 1 - r() % 10);
       }},
      {"a session mark and a note",
       [](Written& w, std::mt19937& r) {
         w.facts.insert(w.facts.begin() + r() % w.facts.size(),
                        "session\t2026-12-25T17:00:00+09:00\n");
         w.facts.insert(w.facts.begin() + r() % w.facts.size(), "what is this\n");
       }},
  };
  for (const Edit& edit : edits) {
    for (int round = 0; round < 3; ++round) {
      Written w = written_log(random, 40 + static_cast<int>(random() % 60));
      edit.apply(w, random);
      open_log(joined(w.lines));
      write_file(FACTS, joined(w.facts, FACTS_HEADER));
      for (const std::int64_t part_bytes : {std::int64_t{0}, std::int64_t{97}, std::int64_t{301}}) {
        const std::string what =
            std::string(edit.name) + ", parts of " + std::to_string(part_bytes);
        expect_as_aligned(file_, part_bytes, what);
        expect_chosen_as_dated(file_, part_bytes, what);
      }
    }
  }
}

TEST_F(LineDatesTest, ReadsTheLogAsEveryReaderDoes) {
  // A byte order mark, a line without its line end, bare LF, a 0x1A with lines behind it.
  const std::string first = format_score_line(1, Own{'a'}, Opponent{'b'}, Outcome::win);
  const std::string second = format_score_line(2, Own{'c'}, Opponent{'d'}, Outcome::loss);
  const std::string one = first.substr(0, first.size() - 1);
  const std::string two = second.substr(0, second.size() - 1);
  const std::string facts =
      std::string(FACTS_HEADER) +
      format_fact({1, line_fingerprint(one), "2026-12-25T16:45:03+09:00", ""}) +
      format_fact({2, line_fingerprint(two), "2026-12-25T16:46:03+09:00", ""});
  for (const std::string& log : {"\xef\xbb\xbf" + one + "\r\n" + two, one + "\n" + two + "\r\n",
                                 one + "\r\n" + two + "\x1a" + one + "\r\n" + one}) {
    open_log(log);
    write_file(FACTS, facts);
    for (const std::int64_t part_bytes : {std::int64_t{0}, std::int64_t{7}, std::int64_t{40}}) {
      LineDates dates;
      ASSERT_TRUE(read_line_dates(file_, dates, part_bytes));
      ASSERT_EQ(dates.lines.size(), 2u) << part_bytes;
      EXPECT_EQ(dates.dated, 2) << part_bytes;
      EXPECT_TRUE(dates.in_place);
      expect_chosen_as_dated(file_, part_bytes, "odd bytes");
    }
    expect_as_aligned(file_, 7, "odd bytes");
  }
}

// The fields the choosing keeps of each line, beside its fingerprint, are the ones the log's
// reader finds: lines in the written shape and others, UTF-8 names, CR bytes inside a line, a
// byte order mark before a line not in the written shape, a line longer than a block with its
// names across the block's end, a line of nothing but CR bytes and a last one without its line
// end. Each line is dated, so that every choice can take any of them.
TEST_F(LineDatesTest, KeepsEachLinesFieldsAsTheReaderFindsThem) {
  const std::string written = format_score_line(2, Own{'a'}, Opponent{'b'}, Outcome::win);
  // A CR between the "v" and the "s" of " vs ", which text mode reads as one word.
  const std::size_t versus = written.find(" vs ") + 2;
  const std::string split = written.substr(0, versus) + "\r" + written.substr(versus);
  // Behind the written line that comes first, the block ends inside the own name.
  const std::string long_line = std::string(READ_BLOCK_SIZE - 54, ' ') + split;
  const std::vector<std::vector<std::string>> logs = {
      {"\xef\xbb\xbf" + written.substr(7), written, "memo\r\n", split, long_line, "\r\r\n",
       written.substr(0, written.size() - 1)},
      {written, long_line, written.substr(0, 10)},
      {"\xef\xbb\xbf" + written, written},
  };
  for (const std::vector<std::string>& lines : logs) {
    std::string log;
    std::vector<std::string> facts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      log += lines[i];
      std::string_view whole = lines[i];
      if (whole.ends_with('\n')) whole.remove_suffix(1);
      if (whole.ends_with('\r')) whole.remove_suffix(1);
      if (i == 0 && whole.starts_with("\xef\xbb\xbf")) whole.remove_prefix(3);
      const auto n = static_cast<std::int64_t>(i + 1);
      facts.push_back(format_fact({n, line_fingerprint(whole),
                                   fact_time_text({1798184703 + 3000 * n, 9 * 3600}),
                                   n % 2 == 0 ? "vs=相手1" : ""}));
    }
    open_log(log);
    write_file(FACTS, joined(facts, FACTS_HEADER));
    for (const std::int64_t part_bytes : {std::int64_t{0}, std::int64_t{7}, std::int64_t{40}}) {
      expect_chosen_as_dated(file_, part_bytes,
                             "odd lines, parts of " + std::to_string(part_bytes));
    }
  }
}

TEST_F(LineDatesTest, NoFactsFileDatesNothingAndALinkIsRefused) {
  open_log(format_score_line(1, Own{'a'}, Opponent{'b'}, Outcome::win));
  LineDates dates;
  ASSERT_TRUE(read_line_dates(file_, dates));
  ASSERT_EQ(dates.lines.size(), 1u);
  EXPECT_FALSE(dates.lines[0].dated());
  write_file("elsewhere.txt", std::string(FACTS_HEADER));
  std::filesystem::create_symlink("elsewhere.txt", FACTS);
  EXPECT_EQ(read_line_dates(file_, dates).failure, LogFailure::refused);
}

// The session marks, in time order, wherever they stand in the file.
TEST_F(LineDatesTest, GathersTheSessionMarks) {
  open_log(format_score_line(1, Own{'a'}, Opponent{'b'}, Outcome::win));
  write_file(FACTS, std::string(FACTS_HEADER) + "session\t2026-12-25T18:00:00+09:00\n" +
                        "session\t2026-12-25T08:00:00+00:00\n" +
                        "session\t2026-12-25T25:00:00+09:00\n");
  LineDates dates;
  ASSERT_TRUE(read_line_dates(file_, dates));
  ASSERT_EQ(dates.session_marks.size(), 2u);
  EXPECT_EQ(fact_time_text(dates.session_marks[0]), "2026-12-25T08:00:00+00:00");
  EXPECT_EQ(fact_time_text(dates.session_marks[1]), "2026-12-25T18:00:00+09:00");
}

// The chosen lines reach the consumer with their positions, whether read in parts or in one,
// and the undated matches among those not chosen are counted.
TEST_F(LineDatesTest, HandsOnlyTheChosenLines) {
  std::mt19937 random(7);
  std::string log;
  std::vector<LineFields> fields;
  for (int n = 1; n <= 300; ++n) {
    const bool note = random() % 10 == 0;
    const std::string line = note ? std::string("memo\n")
                                  : format_score_line(n, code_of_index<Own>(random() % 11),
                                                      code_of_index<Opponent>(random() % 11),
                                                      random() % 2 ? Outcome::win : Outcome::loss);
    log += line;
    fields.push_back(parse_fields(line.substr(0, line.size() - 1)));
  }
  open_log(log);
  for (int round = 0; round < 20; ++round) {
    LineChoice choice;
    choice.chosen.resize(300);
    const bool count_undated = round % 2 == 1;
    if (count_undated) choice.undated.resize(300);
    const bool one_run = round % 4 == 0;
    const std::int64_t run_from = 1 + random() % 150;
    const std::int64_t run_to = run_from + random() % 150;
    for (std::int64_t n = 1; n <= 300; ++n) {
      if (one_run ? n >= run_from && n <= run_to : random() % 3 == 0) {
        choice.chosen.add(n);
      } else if (count_undated && random() % 2 == 0) {
        choice.undated.add(n);
      }
    }
    settle_choice(choice);
    for (const std::int64_t part_bytes : {std::int64_t{0}, std::int64_t{500}}) {
      std::int64_t undated = -1;
      const auto got = lines_handed(file_, choice, part_bytes, undated);
      std::vector<std::pair<std::int64_t, LineFields>> want;
      std::int64_t want_undated = 0;
      for (std::int64_t n = 1; n <= 300; ++n) {
        if (choice.chosen.has(n)) want.emplace_back(n, fields[static_cast<std::size_t>(n - 1)]);
        if (choice.undated.has(n) && is_match(fields[static_cast<std::size_t>(n - 1)]))
          ++want_undated;
      }
      EXPECT_EQ(got, want) << "round " << round << ", parts of " << part_bytes;
      EXPECT_EQ(undated, want_undated) << "round " << round;
    }
  }
}

}  // namespace

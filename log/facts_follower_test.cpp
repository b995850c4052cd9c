// The facts file followed: what each way of changing it hands out, from a file holding two
// records and a torn third. An append is handed out line by line; everything else, an edit made
// along with an append included, asks for the file to be read whole again.
#include "log/facts_follower.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/scratch.h"

namespace {

const std::string RECORD_1 = "1\t0000000a\t2026-12-25T16:45:03+09:00\n";
const std::string RECORD_2 = "2\t0000000b\t2026-12-25T16:48:10+09:00\tvs=たろう\n";
const std::string TORN = "3\t0000000c\t2026-12-25T16:5";
const std::string START = std::string(FACTS_HEADER) + RECORD_1 + RECORD_2 + TORN;

struct Case {
  const char* what;
  std::function<void(const std::string& facts)> change;
  FactsChange want;
  std::vector<std::int64_t> records;  ///< the positions of the records handed out, in order
};

TEST(FactsFollower, HandsOutWhatWasAppendedAndNothingElse) {
  const std::vector<Case> cases = {
      {"nothing", [](const std::string&) {}, FactsChange::none, {}},
      {"the torn record ended, and another",
       [](const std::string& f) {
         write_file(f, START + "0:00+09:00\n" + "4\t0000000d\t2026-12-25T17:01:00+09:00\n");
       },
       FactsChange::appended,
       {3, 4}},
      {"more of the torn record, still no line end",
       [](const std::string& f) { write_file(f, START + "0:0"); },
       FactsChange::none,
       {}},
      {"a session mark",
       [](const std::string& f) {
         write_file(f, START + "0:00+09:00\nsession\t2026-12-25T17:00:00+09:00\n");
       },
       FactsChange::appended,
       {3}},
      {"the torn record cut off by the next write",
       [](const std::string& f) {
         write_file(f, std::string(FACTS_HEADER) + RECORD_1 + RECORD_2 +
                           "3\t0000000c\t2026-12-25T16:50:00+09:00\n");
       },
       FactsChange::appended,
       {3}},
      {"cut short",
       [](const std::string& f) { write_file(f, std::string(FACTS_HEADER) + RECORD_1); },
       FactsChange::restart,
       {}},
      {"a record edited along with an append",
       [](const std::string& f) {
         std::string edited = START + "0:00+09:00\n";
         edited[edited.find("16:45")] = '0';
         write_file(f, edited);
       },
       FactsChange::restart,
       {}},
      {"removed",
       [](const std::string& f) { std::filesystem::remove(f); },
       FactsChange::restart,
       {}},
      {"a folder in its place",
       [](const std::string& f) {
         std::filesystem::remove(f);
         std::filesystem::create_directory(f);
       },
       FactsChange::restart,
       {}},
      {"another file renamed over it",
       [](const std::string& f) {
         write_file(f + ".new", START + "0:00+09:00\n");
         std::filesystem::rename(f + ".new", f);
       },
       FactsChange::restart,
       {}},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    const std::string log = scratch.log_path().string();
    const std::string facts = facts_path(log);
    write_file(facts, START);
    FactsFollower follower;
    ASSERT_EQ(start_following_facts(follower, log), FactsChange::none) << c.what;
    c.change(facts);
    std::vector<std::int64_t> records;
    const FactsChange change = follow_facts(follower, [&](const FactLine& line) {
      if (line.kind == FactLineKind::record) records.push_back(line.line);
      return true;
    });
    EXPECT_EQ(change, c.want) << c.what;
    EXPECT_EQ(records, c.records) << c.what;
    // Once taken in, the same file hands out nothing more.
    if (change == FactsChange::appended) {
      EXPECT_EQ(follow_facts(follower, [](const FactLine&) { return true; }), FactsChange::none)
          << c.what;
    }
  }
}

TEST(FactsFollower, FollowsAFileMadeAfterItsStart) {
  Scratch scratch;
  const std::string log = scratch.log_path().string();
  FactsFollower follower;
  ASSERT_EQ(start_following_facts(follower, log), FactsChange::none);
  const auto take_all = [](const FactLine&) { return true; };
  EXPECT_EQ(follow_facts(follower, take_all), FactsChange::none) << "none yet";
  write_file(facts_path(log), std::string(FACTS_HEADER) + RECORD_1);
  std::vector<std::int64_t> records;
  EXPECT_EQ(follow_facts(follower,
                         [&](const FactLine& line) {
                           if (line.kind == FactLineKind::record) records.push_back(line.line);
                           return true;
                         }),
            FactsChange::appended);
  EXPECT_EQ(records, std::vector<std::int64_t>{1});
  // A line the caller cannot take ends the look: the file is to be read whole.
  write_file(facts_path(log), std::string(FACTS_HEADER) + RECORD_1 + RECORD_2);
  EXPECT_EQ(follow_facts(follower, [](const FactLine&) { return false; }), FactsChange::restart);
}

// A record for line `line` as recording writes it, its fingerprint `print`.
std::string record(std::int64_t line, std::uint32_t print) {
  return format_fact({line, print, "2026-12-25T16:45:03+09:00", ""});
}

// Records 1 to `count`, their fingerprints from `print` on.
std::string records(std::int64_t count, std::uint32_t print) {
  std::string bytes(FACTS_HEADER);
  for (std::int64_t line = 1; line <= count; ++line) {
    bytes += record(line, print + static_cast<std::uint32_t>(line));
  }
  return bytes;
}

// Written again in place, its times a second on, as a later write would leave them.
void write_later(const std::string& path, const std::string& bytes) {
  const auto before = std::filesystem::last_write_time(path);
  write_file(path, bytes);
  std::filesystem::last_write_time(path, before + std::chrono::seconds(1));
}

// A file of many blocks, as a year of play makes it: after an append a look reads what was
// appended and a few blocks, not the file, and every other change is still caught.
TEST(FactsFollower, ALongFileIsCheckedWhereAChangeWouldShow) {
  constexpr std::int64_t COUNT = 20000;  // about 13 blocks
  const std::string start = records(COUNT, 0x100);
  const std::string next = record(COUNT + 1, 0x42);
  std::string last_cut = start;
  last_cut.resize(last_cut.size() - record(COUNT, 0).size());
  // Another player's facts, the same length line for line.
  const std::string other = records(COUNT, 0x9000);
  struct LongCase {
    const char* what;
    std::function<void(const std::string& facts)> change;
    FactsChange want;
  };
  const std::vector<LongCase> cases = {
      {"a record appended", [&](const std::string& f) { write_later(f, start + next); },
       FactsChange::appended},
      {"the last record taken back and two recorded",
       [&](const std::string& f) {
         write_later(f, last_cut + record(COUNT, 0x43) + record(COUNT + 1, 0x44));
       },
       FactsChange::restart},
      {"the last record taken back and another recorded, the same size",
       [&](const std::string& f) { write_later(f, last_cut + record(COUNT, 0x43)); },
       FactsChange::restart},
      {"another file copied over it in place, the same size",
       [&](const std::string& f) { write_later(f, other); }, FactsChange::restart},
      {"another file copied over it in place, a record longer",
       [&](const std::string& f) { write_later(f, other + next); }, FactsChange::restart},
      {"another file of the same size renamed over it",
       [&](const std::string& f) {
         write_file(f + ".new", other);
         std::filesystem::rename(f + ".new", f);
       },
       FactsChange::restart},
      {"a record in the middle edited, the same size",
       [&](const std::string& f) {
         std::string edited = start;
         edited[edited.size() / 2 + edited.substr(edited.size() / 2).find("16:45")] = '0';
         write_later(f, edited);
       },
       FactsChange::restart},
  };
  for (const LongCase& c : cases) {
    Scratch scratch;
    const std::string log = scratch.log_path().string();
    const std::string facts = facts_path(log);
    write_file(facts, start);
    ASSERT_GT(start.size(), 12 * READ_BLOCK_SIZE);
    std::atomic<std::int64_t> read{0};
    FactsFollower follower;
    follower.bytes_read = &read;
    ASSERT_EQ(start_following_facts(follower, log), FactsChange::none) << c.what;
    c.change(facts);
    read = 0;
    std::vector<std::int64_t> taken;
    const FactsChange change = follow_facts(follower, [&](const FactLine& line) {
      taken.push_back(line.line);
      return true;
    });
    EXPECT_EQ(change, c.want) << c.what;
    if (change != FactsChange::appended) continue;
    EXPECT_EQ(taken, std::vector<std::int64_t>{COUNT + 1}) << c.what;
    // The first block, the last two at most, and the record.
    EXPECT_LE(read, static_cast<std::int64_t>(3 * READ_BLOCK_SIZE + next.size())) << c.what;
    // And the next append is checked from where this one left the hash.
    read = 0;
    write_later(facts, start + next + record(COUNT + 2, 0x45));
    EXPECT_EQ(follow_facts(follower, [](const FactLine&) { return true; }), FactsChange::appended)
        << c.what;
    EXPECT_LE(read, static_cast<std::int64_t>(4 * READ_BLOCK_SIZE)) << c.what;
  }
}

}  // namespace

// The facts file followed: what each way of changing it hands out, from a file holding two
// records and a torn third. An append is handed out line by line; everything else, an edit made
// along with an append included, asks for the file to be read whole again.
#include "log/facts_follower.h"

#include <gtest/gtest.h>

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

}  // namespace

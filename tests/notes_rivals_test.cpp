// Rivals and notes on the command line: each command line with what it prints, its exit status,
// and the log, the facts file and the notes file it leaves, the notes file found missing, torn,
// hand-edited, or a folder or a link in its place.
#include <array>
#include <filesystem>
#include <map>
#include <optional>

#include "base/shift_jis.h"
#include "log/score_line.h"
#include "scratch.h"
#include "session.h"
#include "written_lines.h"

namespace {

namespace fs = std::filesystem;

// What stands where the notes file goes before the command runs.
enum class NotesBefore { none, file, folder, link };

// The fields are filled by position, and those after `out` have defaults. A case that succeeds and
// leaves no notes file can stop at `out`, while one that sets `notes_after` has to spell out
// everything before it.
struct NotesCase {
  const char* name;
  std::vector<std::string> args;
  std::string out;  ///< standard output in UTF-8
  int status = 0;
  std::string err_has = "";  ///< what standard error says, in UTF-8; empty: nothing
  NotesBefore before = NotesBefore::none;
  // Written byte for byte in UTF-8, so a case can include a byte order mark, CR LF line ends or a
  // last line without an end. For NotesBefore::link these are the bytes of the file the link
  // points to.
  std::string notes = "";  ///< the notes file before, for NotesBefore::file
  // When unset, a missing file must stay missing and an existing one unchanged. It is not looked
  // at for a folder or a link, which have checks of their own.
  std::optional<std::string> notes_after = std::nullopt;  ///< none: as before
  // The reason shown when the case is skipped on a build that is not native; null lets the case
  // run everywhere.
  const char* native_only = nullptr;
  friend void PrintTo(const NotesCase& c, std::ostream* os) { *os << c.name; }
};

const std::string HEADER = "# matchup notes 1\n";
const std::string A_B = "a\tb\t対空を早めに\n";
// "-" in place of the own letter means whatever own character. Such a note is expected before
// those for a letter, both in the file and in the list.
const std::string ANY_B = "-\tb\tどの自キャラでも\n";

class NotesCommand : public testing::TestWithParam<NotesCase> {};

// Puts the case's file, folder or link in place, runs one command, then checks in turn its status,
// its output, the log, the notes and what else lies in the folder. The output is compared in the
// console's encoding, the notes file in UTF-8.
TEST_P(NotesCommand, PrintsExitsAndLeavesTheNotes) {
  const NotesCase& c = GetParam();
  if (c.native_only && !native_build()) GTEST_SKIP() << c.native_only;
  const Scratch dir;
  // One match is enough to show later that the log's bytes did not change.
  const std::string log = match_line(1, Own{'a'}, Opponent{'b'}, true);
  dir.write_log(log);
  const fs::path notes = dir.path() / "score.notes.txt";
  const fs::path elsewhere = dir.path() / "elsewhere.txt";
  switch (c.before) {
    case NotesBefore::none:
      break;
    case NotesBefore::file:
      write_file(notes, c.notes);
      break;
    case NotesBefore::folder:
      fs::create_directory(notes);
      break;
    case NotesBefore::link:
      // The file behind the link holds valid notes, so a command that followed the link would
      // succeed in reading them, and one that wrote through it would change these bytes.
      write_file(elsewhere, c.notes);
      fs::create_symlink(elsewhere, notes);
      break;
  }
  const CommandResult run = run_command(dir, c.args, "", shift_jis_locale());
  EXPECT_EQ(run.status, c.status);
  EXPECT_TRUE(same_bytes(run.out, console(c.out)));
  if (c.err_has.empty()) {
    EXPECT_TRUE(same_bytes(run.err, ""));
  } else {
    // Finding the words somewhere is enough, so a case may leave out what follows them: the one
    // for a note that is too long gives the message but not the 501 characters.
    EXPECT_NE(run.err.find(console(c.err_has)), std::string::npos) << run.err;
  }
  EXPECT_TRUE(same_bytes(dir.read_log(), log)) << "the log is never the notes' business";
  switch (c.before) {
    case NotesBefore::folder:
      EXPECT_TRUE(fs::is_directory(notes));
      // An empty folder shows that no new file was moved into it instead of over it.
      EXPECT_TRUE(fs::is_empty(notes));
      break;
    case NotesBefore::link:
      // Replacing the notes by renaming a new file over them would turn the link into a regular
      // file.
      EXPECT_TRUE(fs::is_symlink(notes));
      EXPECT_EQ(read_file(elsewhere), c.notes) << "written through the link";
      break;
    case NotesBefore::none:
    case NotesBefore::file:
      // This comes first because it holds for both starts: a missing file that had to be made and
      // an existing one that had to change.
      if (c.notes_after) {
        // Stops here if the file is missing, so that the failure says so and does not look like
        // wrong contents.
        ASSERT_TRUE(fs::exists(notes));
        EXPECT_EQ(read_file(notes), *c.notes_after);
      } else if (c.before == NotesBefore::none) {
        EXPECT_FALSE(fs::exists(notes)) << "a notes file was made";
      } else {
        EXPECT_EQ(read_file(notes), c.notes);
      }
      break;
  }
  // Nothing is left behind by a replace that failed or was never made.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    // The names allowed are listed, so a leftover temporary file fails here whatever it is called.
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "score.txt" || name == "score.notes.txt" || name == "elsewhere.txt" ||
                name == "score.meta.txt")
        << name;
  }
}

// The second line of a usage error. One case checks it together with the message; the others are
// content with the message.
const std::string SEE_HELP = "matchup --help を参照してください\n";

// A rewrite keeps what it cannot read. In the torn case the line for "x", which is no own
// character, moves behind the sorted notes, the byte order mark goes, CR LF becomes LF and the
// torn last line gets its end. When a pairing occurs twice the later line wins: of "前" and "後"
// only "後" is listed. The line for "l" is the one counted as unreadable, the replaced duplicate is
// not.
INSTANTIATE_TEST_SUITE_P(
    Notes, NotesCommand,
    testing::Values(
        NotesCase{"SetMakesTheFile",
                  {"note", "a", "b", "対空を早めに"},
                  "メモを保存しました: 霊夢 対 魔理沙\n",
                  0,
                  "",
                  NotesBefore::none,
                  "",
                  HEADER + A_B},
        NotesCase{"ByNameAndForAnyOwnInOrder",
                  {"note", "-", "魔理沙", "どの自キャラでも"},
                  "メモを保存しました: どの自キャラでも 対 魔理沙\n",
                  0,
                  "",
                  NotesBefore::file,
                  HEADER + A_B,
                  HEADER + ANY_B + A_B},
        NotesCase{"ReplacedNotAdded",
                  {"note", "a", "b", "一\r\n二\tと\\n"},
                  "メモを保存しました: 霊夢 対 魔理沙\n",
                  0,
                  "",
                  NotesBefore::file,
                  HEADER + ANY_B + A_B,
                  HEADER + ANY_B + "a\tb\t一\\n二\\tと\\\\n\n"},
        NotesCase{"ListedInOrderLinesIndented",
                  {"note"},
                  "どの自キャラでも 対 魔理沙: どの自キャラでも\n霊夢 対 魔理沙: 一\n  二\n",
                  0,
                  "",
                  NotesBefore::file,
                  HEADER + "a\tb\t一\\n二\n" + ANY_B},
        NotesCase{"NoneListed", {"note"}, "メモはありません\n"},
        NotesCase{"OneShownAsWritten",
                  {"note", "a", "b"},
                  "一\n二\n",
                  0,
                  "",
                  NotesBefore::file,
                  HEADER + "a\tb\t一\\n二\n"},
        NotesCase{"NoneShown", {"note", "c", "d"}, ""},
        NotesCase{"TornAndHandEditedLinesKept",
                  {"note", "c", "d", "新しい"},
                  "メモを保存しました: 咲夜 対 アリス\n",
                  0,
                  "",
                  NotesBefore::file,
                  "\xef\xbb\xbf" + HEADER + "x\tb\t読めない\r\n" + "a\tb\t途中で",
                  HEADER + "a\tb\t途中で\nc\td\t新しい\nx\tb\t読めない\n"},
        NotesCase{"HandEditsCounted",
                  {"note"},
                  "霊夢 対 魔理沙: 後\nメモとして読めない行: 1\n",
                  0,
                  "",
                  NotesBefore::file,
                  HEADER + "a\tb\t前\nl\tb\tx\na\tb\t後\n"},
        NotesCase{"Cleared",
                  {"note", "a", "b", "--clear"},
                  "メモを消しました: 霊夢 対 魔理沙\n",
                  0,
                  "",
                  NotesBefore::file,
                  HEADER + ANY_B + A_B,
                  HEADER + ANY_B},
        NotesCase{"ClearingNothingWritesNothing",
                  {"note", "c", "b", "--clear"},
                  "消すメモはありません: 咲夜 対 魔理沙\n"},
        NotesCase{"AFolderIsNotRead",
                  {"note"},
                  "",
                  1,
                  "score.notes.txt: メモを読めませんでした",
                  NotesBefore::folder},
        NotesCase{"AFolderIsNotReplaced",
                  {"note", "a", "b", "x"},
                  "",
                  1,
                  "score.notes.txt: メモを読めませんでした",
                  NotesBefore::folder},
        NotesCase{"ALinkIsNotFollowed",
                  {"note", "a", "b", "x"},
                  "",
                  1,
                  "score.notes.txt: メモを読めませんでした",
                  NotesBefore::link,
                  HEADER + A_B,
                  std::nullopt,
                  "the link is made for a native build"},
        NotesCase{
            "OwnMissing",
            {"note", "a"},
            "",
            2,
            "note には自キャラ (どの自キャラでもなら -) と相手を指定して下さい: a\n" + SEE_HELP},
        NotesCase{"ClearWithoutAPairing",
                  {"note", "--clear"},
                  "",
                  2,
                  "note には自キャラ (どの自キャラでもなら -) と相手を指定して下さい: --clear\n"},
        NotesCase{"ClearAndText",
                  {"note", "a", "b", "x", "--clear"},
                  "",
                  2,
                  "--clear とメモは一緒に指定できません: x\n"},
        NotesCase{"AllIsNoOwn",
                  {"note", "l", "b", "x"},
                  "",
                  2,
                  "自キャラはa～kか名前、どの自キャラでもなら - で指定して下さい: l\n"},
        NotesCase{"Empty", {"note", "a", "b", ""}, "", 2, "メモが空です (消すには --clear): \n"},
        NotesCase{
            "TooLong", {"note", "a", "b", std::string(501, 'x')}, "", 2, "メモは500文字までです: "},
        NotesCase{"LongestKept",
                  {"note", "a", "b",
                   [] {
                     // 500 characters of three bytes each are 1500 bytes of UTF-8, and they are
                     // accepted: the limit counts characters, not bytes. With the case of 501
                     // before it, this fixes the limit exactly.
                     std::string text;
                     for (int i = 0; i < 500; ++i) text += "長";
                     return text;
                   }()},
                  "メモを保存しました: 霊夢 対 魔理沙\n",
                  0,
                  "",
                  NotesBefore::none,
                  "",
                  [] {
                    // The same text again, expected in the file at full length.
                    std::string text;
                    for (int i = 0; i < 500; ++i) text += "長";
                    return HEADER + "a\tb\t" + text + "\n";
                  }()},
        NotesCase{"ControlCharacter",
                  {"note", "a", "b", "a\x1b[31m"},
                  "",
                  2,
                  "メモに改行とタブ以外の制御文字は使えません: "},
        NotesCase{"NotUtf8",
                  {"note", "a", "b", "\x91\xce\x8b\xf3"},
                  "",
                  2,
                  "メモがUTF-8ではありません: ",
                  NotesBefore::none,
                  "",
                  std::nullopt,
                  "a Windows command line reaches the program as UTF-16, always UTF-8 to it"}),
    [](const auto& info) { return std::string(info.param.name); });

// The record's line on the console, from the line as the log stores it.
std::string shown(std::int64_t number, Own own, Opponent opponent, bool won) {
  // The formatted line is Shift_JIS and already ends in a line feed. It is turned into UTF-8
  // because `console` expects that, and callers add no line end.
  return utf8_from_shift_jis(
      format_score_line(number, own, opponent, won ? Outcome::win : Outcome::loss));
}

// One name for --vs, which is either kept or refused. `refusal` decides which half of the test
// applies.
struct RivalCase {
  const char* name;
  std::string rival;
  std::string refusal = "";  ///< the usage error's words, in UTF-8; empty when the name is kept
  // As in NotesCase: the reason for skipping the case on a build that is not native.
  const char* native_only = nullptr;
  friend void PrintTo(const RivalCase& c, std::ostream* os) { *os << c.name; }
};

class RivalName : public testing::TestWithParam<RivalCase> {};

// A name kept goes into the facts file as the record's vs= field; one refused is a usage error
// that records nothing at all.
TEST_P(RivalName, IsKeptWithTheMatchOrRefusedBeforeIt) {
  const RivalCase& c = GetParam();
  if (c.native_only && !native_build()) GTEST_SKIP() << c.native_only;
  const Scratch dir;
  // A match is already there, so the new one must become number 2, and a refusal has a log to
  // leave untouched.
  const std::string before = match_line(1, Own{'c'}, Opponent{'d'}, false);
  dir.write_log(before);
  const CommandResult run =
      run_command(dir, {"record", "a", "b", "win", "--vs", c.rival}, "", shift_jis_locale());
  const fs::path facts = dir.path() / "score.meta.txt";
  // A refused name must stop the command before it writes. The log still holds its one line, and
  // the facts file, which did not exist before, has not been made.
  if (!c.refusal.empty()) {
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(same_bytes(run.out, ""));
    // The case gives the message up to its colon; what the program prints after that is not
    // compared.
    EXPECT_TRUE(run.err.starts_with(console(c.refusal))) << run.err;
    EXPECT_TRUE(same_bytes(dir.read_log(), before));
    EXPECT_FALSE(fs::exists(facts));
    return;
  }
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(same_bytes(run.out, console(shown(2, Own{'a'}, Opponent{'b'}, true))));
  EXPECT_TRUE(same_bytes(dir.read_log(), before + match_line(2, Own{'a'}, Opponent{'b'}, true)));
  const std::string kept = read_file(facts);
  // The tab before and the line feed after make sure that the name is stored whole and as the last
  // field: "Taro_99" has to end the file as a tab, vs=Taro_99 and a line feed.
  EXPECT_TRUE(kept.ends_with("\tvs=" + c.rival + "\n")) << kept;
  // The first record right after the header belongs to match 2. Match 1 was put into the log
  // directly and so has no record.
  EXPECT_TRUE(kept.starts_with("# matchup facts 1\n2\t")) << kept;
}

// Counts pieces, not bytes: 64 times "名" is 64 characters but 192 bytes in UTF-8, which is what
// the length cases rely on.
std::string times(std::string_view piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// 64 characters are kept and 65 refused. Line breaks outside ASCII, U+2028 and U+0085, are refused
// like a tab or a line feed. A carriage return at the end counts as a control character, not as a
// space at the edge. Spaces inside a name are fine, but neither an ASCII space nor the wide U+3000
// may stand at its start or end.
INSTANTIATE_TEST_SUITE_P(
    Names, RivalName,
    testing::Values(
        RivalCase{"Japanese", "たろう"}, RivalCase{"Ascii", "Taro_99"},
        RivalCase{"InnerSpacesAndSigns", "山田 太郎 (=#)"},
        RivalCase{"LongestKept", times("名", 64)}, RivalCase{"Empty", "", "対戦者の名前が空です: "},
        RivalCase{"TooLong", times("名", 65), "対戦者の名前は64文字までです: "},
        RivalCase{"Tab", "a\tb", "対戦者の名前にタブや改行などの制御文字は使えません: "},
        RivalCase{"LineEnd", "a\nb", "対戦者の名前にタブや改行などの制御文字は使えません: "},
        RivalCase{"CarriageReturn", "ab\r", "対戦者の名前にタブや改行などの制御文字は使えません: "},
        RivalCase{"LineSeparator", "a\u2028b",
                  "対戦者の名前にタブや改行などの制御文字は使えません: "},
        RivalCase{"C1Control", "a\u0085b", "対戦者の名前にタブや改行などの制御文字は使えません: "},
        RivalCase{"SpaceFirst", " taro", "対戦者の名前の最初と最後に空白は使えません: "},
        RivalCase{"IdeographicSpaceLast", "太郎　", "対戦者の名前の最初と最後に空白は使えません: "},
        RivalCase{"NotUtf8", "\x91\xbe\x98\x59", "対戦者の名前がUTF-8ではありません: ",
                  "a Windows command line reaches the program as UTF-16, always UTF-8 "
                  "to it"}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test that does not use the fixture of the same name. Without --vs the field is left out
// altogether, not written with an empty name.
TEST(RivalName, WithoutVsTheRecordHasNoField) {
  const Scratch dir;
  const CommandResult run = run_command(dir, {"record", "a", "b", "win"}, "", shift_jis_locale());
  EXPECT_EQ(run.status, 0);
  const std::string kept = read_file(dir.path() / "score.meta.txt");
  EXPECT_EQ(kept.find("vs="), std::string::npos) << kept;
}

// The report names each note under the opponent it concerns: the own character's first, then the
// one for whatever own; for all characters that one alone.
TEST(ReportNotes, UnderTheirOpponentInTextAndJson) {
  const Scratch dir;
  dir.write_log(match_line(1, Own{'a'}, Opponent{'b'}, true) +
                match_line(2, Own{'c'}, Opponent{'b'}, false));
  // Three notes on the same opponent: for whatever own, for "a" and for "c". A report for "a" must
  // show the first two and leave out the third.
  write_file(dir.path() / "score.notes.txt", HEADER + ANY_B + "a\tb\t一\\n二\n" + "c\tb\t咲夜の\n");
  const CommandResult text = run_command(dir, {"report", "--own", "a"}, "", shift_jis_locale());
  EXPECT_EQ(text.status, 0);
  // The second line of a note is indented further than its label, so it cannot be taken for a row
  // of its own.
  const std::string row =
      console("  メモ: 一\n    二\n  メモ (どの自キャラでも): どの自キャラでも\n");
  const std::size_t at = text.out.find(row);
  // The test stops if the notes are not found: the position would then be the largest possible
  // one, and the first comparison below would pass for no reason.
  ASSERT_NE(at, std::string::npos) << text.out;
  // The space after the name picks out the opponent's row, where the figures follow. 咲夜 is the
  // next opponent in the report, so the notes have to lie between the two rows.
  const std::size_t b_row = text.out.find(console("魔理沙 "));
  const std::size_t c_row = text.out.find(console("咲夜 "));
  EXPECT_LT(b_row, at);
  EXPECT_GT(c_row, at) << "under its own opponent's row, before the next one";
  EXPECT_EQ(text.out.find(console("咲夜の")), std::string::npos);

  const CommandResult json =
      run_command(dir, {"report", "--own", "a", "--format", "json"}, "", shift_jis_locale());
  EXPECT_NE(json.out.find("\"notes\": [{\"own\": \"霊夢\", \"text\": \"一\\u000a二\"}, "
                          "{\"own\": null, \"text\": \"どの自キャラでも\"}]}"),
            std::string::npos)
      << json.out;
  // Searches again from just behind the first hit. With no first hit the start would wrap round to
  // 0 and this check would pass, but the one above would already have failed.
  EXPECT_EQ(json.out.find("\"notes\"", json.out.find("\"notes\"") + 1), std::string::npos)
      << "one opponent has notes";

  // Without --own the report covers all own characters, so notes tied to "a" or "c" do not belong
  // in it.
  const CommandResult all =
      run_command(dir, {"report", "--format", "json"}, "", shift_jis_locale());
  EXPECT_NE(all.out.find("\"notes\": [{\"own\": null, \"text\": \"どの自キャラでも\"}]}"),
            std::string::npos)
      << all.out;
}

// The page lists each note under its opponent's name, escaped, its lines kept.
TEST(ReportNotes, OnThePageUnderTheirOpponent) {
  const Scratch dir;
  dir.write_log(match_line(1, Own{'a'}, Opponent{'b'}, true));
  // The markup in the note has to reach the page as visible text, and the stored \n has to become
  // a real line end there. The second note belongs to another own character and another opponent.
  write_file(dir.path() / "score.notes.txt", HEADER + "a\tb\t<b>一</b>\\n二\n" + "c\td\t咲夜の\n");
  const CommandResult run =
      run_command(dir, {"html", "--own", "a", "-o", "page.html"}, "", shift_jis_locale());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = read_file(dir.path() / "page.html");
  EXPECT_NE(page.find("<dt>魔理沙</dt>\n<dd>&lt;b&gt;一&lt;/b&gt;\n二</dd>\n"), std::string::npos)
      << page;
  EXPECT_EQ(page.find("咲夜の"), std::string::npos) << "another own character's note";
  // Neither note is for "b" or for whatever own, so the page must leave out the whole notes
  // section, not show an empty one.
  const CommandResult none =
      run_command(dir, {"html", "--own", "b", "-o", "other.html"}, "", shift_jis_locale());
  ASSERT_EQ(none.status, 0);
  EXPECT_EQ(read_file(dir.path() / "other.html").find("class=\"notes\""), std::string::npos);
}

// Runs the same report twice over the same log, first with a folder where the notes file goes and
// then without it. Standard output must be identical and the status 0; the complaint goes to
// standard error alone.
TEST(ReportNotes, AnUnreadableNotesFileCostsTheReportNothing) {
  const Scratch dir;
  dir.write_log(match_line(1, Own{'a'}, Opponent{'b'}, true));
  fs::create_directory(dir.path() / "score.notes.txt");
  const CommandResult with = run_command(dir, {"report", "--own", "a"}, "", shift_jis_locale());
  // The folder has to go before the second run, which supplies the output to compare with.
  fs::remove(dir.path() / "score.notes.txt");
  const CommandResult without = run_command(dir, {"report", "--own", "a"}, "", shift_jis_locale());
  EXPECT_EQ(with.status, 0);
  EXPECT_TRUE(same_bytes(with.out, without.out));
  EXPECT_NE(with.err.find(console("score.notes.txt: メモを読めませんでした")), std::string::npos)
      << with.err;
}

// Matches recorded with and without a rival, and a line typed in by hand (no record dates it),
// against a plain count of what was recorded.
TEST(ReportByRival, CountsEachRivalsMatchesAndThoseWithout) {
  const Scratch dir;
  // The empty string stands for a match recorded without a rival, both here and as a key of the
  // maps below.
  const std::array<std::string, 4> rivals = {"たろう", "Jiro", "山田 花子", ""};
  struct Count {
    std::int64_t wins = 0, losses = 0;
  };
  // `all` counts every match, `own_a` only those with own character "a", to match the two
  // selections asked for below.
  std::map<std::string, Count> all, own_a;
  // Over 24 rounds each of the four rivals comes up six times. When i is a multiple of 3 the match
  // is a loss with "c", otherwise a win with "a". Each rival thus ends with 4 wins and 2 losses in
  // `all`, and 4 wins and no loss in `own_a`.
  for (int i = 0; i < 24; ++i) {
    const std::string& rival = rivals[(i * 7) % 4];
    const bool won = (i * 5) % 3 != 0;
    const std::string own = i % 3 == 0 ? "c" : "a";
    std::vector<std::string> args = {"record", own, "b", won ? "win" : "loss"};
    // An empty name after --vs is a usage error, so for these matches the option is left out.
    if (!rival.empty()) args.insert(args.end(), {"--vs", rival});
    // A match that was not recorded would make all the counts that follow wrong, so the test stops
    // at once.
    ASSERT_EQ(run_command(dir, args, "", shift_jis_locale()).status, 0);
    (won ? all[rival].wins : all[rival].losses) += 1;
    if (own == "a") (won ? own_a[rival].wins : own_a[rival].losses) += 1;
  }
  // Added to the log file directly, so the facts file has no record of it. It is number 25, after
  // the 24 recorded.
  write_file(dir.log_path(), dir.read_log() + match_line(25, Own{'a'}, Opponent{'d'}, true));
  // With no record there is no rival either: the line counts among the matches without one, which
  // makes 5 wins and 2 losses in `all` and 5 wins in `own_a`.
  all[""].wins += 1;
  own_a[""].wins += 1;
  for (const auto& [selection, counts] : {std::pair{"all", all}, std::pair{"a", own_a}}) {
    const CommandResult json =
        run_command(dir, {"report", "--by", "rival", "--own", selection, "--format", "json"}, "",
                    shift_jis_locale());
    ASSERT_EQ(json.status, 0) << json.err;
    for (const auto& [rival, count] : counts) {
      // Matches without a rival are looked for in an object of their own, not under an empty name.
      // The comma at the end keeps a count of 2 from matching 20.
      const std::string want =
          rival.empty() ? "\"no_rival\": {\"wins\": " + std::to_string(count.wins) +
                              ", \"losses\": " + std::to_string(count.losses) + ","
                        : "{\"rival\": \"" + rival + "\", \"wins\": " + std::to_string(count.wins) +
                              ", \"losses\": " + std::to_string(count.losses) + ",";
      EXPECT_NE(json.out.find(want), std::string::npos) << selection << ": " << want << "\n"
                                                        << json.out;
    }
    // One in both selections, because the line typed in by hand has "a" as its own character.
    EXPECT_NE(json.out.find("\"undated\": 1}"), std::string::npos) << json.out;
  }
  const CommandResult text = run_command(dir, {"report", "--by", "rival"}, "", shift_jis_locale());
  EXPECT_EQ(text.status, 0);
  const Count none = all[""];
  // The total includes the undated match: 5 wins and 2 losses give 7 matches, 1 of them without a
  // date.
  EXPECT_NE(
      text.out.find(console("対戦者の名前がない試合: " + std::to_string(none.wins + none.losses) +
                            "試合 (うち日付もない: 1試合)\n")),
      std::string::npos)
      << text.out;
  // The space inside the name must not split it or cut it short in the text report.
  EXPECT_NE(text.out.find(console("山田 花子")), std::string::npos);
}

}  // namespace

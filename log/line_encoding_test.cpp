#include "log/line_encoding.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "log/line_fields.h"
#include "log/score_line.h"
#include "tests/shift_jis.h"

namespace {

struct Utf8Case {
  const char* name;
  std::string text;
  bool utf8_line;
  friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8Line : public testing::TestWithParam<Utf8Case> {};

// Whole or fed in pieces cut anywhere, the line is told the same.
TEST_P(Utf8Line, IsValidUtf8WithAMultiByteSequence) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(is_utf8_line(c.text), c.utf8_line);
  for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
    Utf8Check check;
    check_utf8(check, std::string_view(c.text).substr(0, cut));
    check_utf8(check, std::string_view(c.text).substr(cut));
    EXPECT_EQ(is_utf8_line(check), c.utf8_line) << "cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Utf8Line,
    testing::Values(Utf8Case{"Note", as_chars(u8"勝率アップ\n"), true},
                    Utf8Case{"ConvertedMatch",
                             utf8_from_shift_jis(format_score_line(4, Own{'a'}, Opponent{'i'},
                                                                   Outcome::win)),
                             true},
                    Utf8Case{"WrittenMatch",
                             format_score_line(4, Own{'a'}, Opponent{'i'}, Outcome::win), false},
                    Utf8Case{"AsciiAlone", "note vs 5\n", false}, Utf8Case{"Empty", "", false},
                    Utf8Case{"ByteOrderMark",
                             "\xef\xbb\xbf"
                             "1\n",
                             true},
                    Utf8Case{"NulBytes", std::string("\0", 1) + as_chars(u8"紫\n"), true},
                    Utf8Case{"FourBytes", "\xf0\x9f\x8e\xae\n", true},
                    Utf8Case{"HighestCodePoint", "\xf4\x8f\xbf\xbf", true},
                    Utf8Case{"PastTheHighest", "\xf4\x90\x80\x80", false},
                    Utf8Case{"OverlongTwoBytes", "\xc0\xaf", false},
                    Utf8Case{"OverlongThreeBytes", "\xe0\x80\xaf", false},
                    Utf8Case{"OverlongFourBytes", "\xf0\x80\x80\xaf", false},
                    Utf8Case{"Surrogate", "\xed\xa0\x80", false},
                    Utf8Case{"LastBelowTheSurrogates", "\xed\x9f\xbf", true},
                    Utf8Case{"CutCharacter", as_chars(u8"勝率").substr(0, 5), false},
                    Utf8Case{"LoneContinuation", "\x87 x", false},
                    Utf8Case{"ShiftJisNote", sjis("勝率アップ\n"), false},
                    Utf8Case{"OneBrokenByte", as_chars(u8"勝率") + "\xff", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NamingEncoding, FollowsTheLinesEncoding) {
  EXPECT_EQ(naming_encoding(ROSTER[4].utf8), Encoding::utf8);
  EXPECT_EQ(naming_encoding(ROSTER[4].shift_jis), Encoding::shift_jis);
  // Not valid UTF-8 as a whole: searched for both, Shift_JIS first.
  EXPECT_EQ(naming_encoding(std::string(ROSTER[0].utf8) + std::string(ROSTER[8].shift_jis)),
            Encoding::shift_jis);
  EXPECT_EQ(naming_encoding(std::string(WIN.utf8) + " vs "), std::nullopt);
  // 率 holds the Shift_JIS bytes of 紫, and names nobody.
  EXPECT_EQ(naming_encoding(as_chars(u8"勝率アップ\r\n")), std::nullopt);
}

// ---- A search over the text a player may type, for every Shift_JIS name or word the byte
// search looks for that lies inside the UTF-8 of other characters.

struct Character {
  std::string utf8;
  char32_t code_point;
};

// Every character code page 932 holds (the kana, the kanji of both levels and the rest, so the
// common ones and more), and ASCII but the line end: what a player can type in either encoding.
std::vector<Character> typeable_characters() {
  std::vector<Character> all;
  const auto add = [&all](const std::string& cp932) {
    const std::optional<std::string> utf8 = utf8_from_cp932(cp932);
    const std::optional<std::string> utf32 =
        utf8 ? iconv_convert(*utf8, "UTF-32LE", "UTF-8") : std::nullopt;
    if (!utf32 || utf32->size() != 4) return;
    char32_t code_point = 0;
    for (int i = 3; i >= 0; --i)
      code_point = code_point << 8 | static_cast<unsigned char>((*utf32)[i]);
    all.push_back({*utf8, code_point});
  };
  for (int byte = 0x01; byte < 0x80; ++byte) {
    if (byte != '\n' && byte != '\r' && byte != 0x1a) add(std::string(1, static_cast<char>(byte)));
  }
  for (int byte = 0xa1; byte <= 0xdf; ++byte) add(std::string(1, static_cast<char>(byte)));
  for (int lead = 0x81; lead <= 0xfc; ++lead) {
    if (lead > 0x9f && lead < 0xe0) continue;
    for (int trail = 0x40; trail <= 0xfc; ++trail) {
      if (trail != 0x7f) add({static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  return all;
}

// A run of characters whose UTF-8 holds a pattern, by index into the characters.
using CharacterRun = std::vector<std::size_t>;

struct Overlaps {
  const std::vector<Character>& characters;
  std::map<unsigned char, std::vector<std::size_t>> by_first_byte;
  std::vector<CharacterRun> runs;

  // Goes on with `rest` of the pattern from the start of the character after `run`.
  void extend(CharacterRun& run, std::string_view rest) {
    for (const std::size_t next : by_first_byte[static_cast<unsigned char>(rest[0])]) {
      const std::string_view bytes = characters[next].utf8;
      if (bytes.size() >= rest.size() ? !bytes.starts_with(rest) : !rest.starts_with(bytes))
        continue;
      run.push_back(next);
      if (bytes.size() >= rest.size()) {
        runs.push_back(run);
      } else {
        extend(run, rest.substr(bytes.size()));
      }
      run.pop_back();
    }
  }

  // Every shortest run whose UTF-8 holds `pattern`, from inside its first character to inside
  // its last.
  void find(std::string_view pattern) {
    for (std::size_t first = 0; first < characters.size(); ++first) {
      const std::string_view bytes = characters[first].utf8;
      for (std::size_t from = 0; from < bytes.size(); ++from) {
        const std::string_view tail = bytes.substr(from);
        CharacterRun run{first};
        if (tail.size() >= pattern.size()) {
          if (tail.starts_with(pattern)) runs.push_back(run);
        } else if (pattern.starts_with(tail)) {
          extend(run, pattern.substr(tail.size()));
        }
      }
    }
  }
};

std::u32string wide_from_utf8(std::string_view utf8) {
  const std::string utf32 = *iconv_convert(utf8, "UTF-32LE", "UTF-8");
  std::u32string wide;
  for (std::size_t at = 0; at + 4 <= utf32.size(); at += 4) {
    char32_t code_point = 0;
    for (std::size_t i = 4; i-- > 0;)
      code_point = code_point << 8 | static_cast<unsigned char>(utf32[at + i]);
    wide += code_point;
  }
  return wide;
}

std::string utf8_from_wide(std::u32string_view wide) {
  return *iconv_convert({reinterpret_cast<const char*>(wide.data()), wide.size() * 4}, "UTF-8",
                        "UTF-32LE");
}

// The first roster name, in roster order, among the characters of `text`.
char first_name_by_character(std::u32string_view text) {
  static const std::vector<std::u32string> names = [] {
    std::vector<std::u32string> wide;
    for (const TextForms& name : ROSTER) wide.push_back(wide_from_utf8(name.utf8));
    return wide;
  }();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (text.find(names[i]) != std::u32string_view::npos)
      return static_cast<char>(FIRST_CHARACTER + i);
  }
  return letter_of(Own::no_name);
}

// The grammar of parse_field read on characters rather than bytes: what a UTF-8 line says.
LineFields fields_by_character(std::u32string_view line) {
  const std::size_t own_end = std::min({line.find(U'v'), line.find(U's'), line.size()});
  const std::size_t vs = line.find(U"vs");
  return {Own{first_name_by_character(line.substr(0, own_end))},
          vs == std::u32string::npos ? Opponent::none
                                     : Opponent{first_name_by_character(line.substr(vs))},
          line.find(U'勝') != std::u32string::npos   ? Outcome::win
          : line.find(U'負') != std::u32string::npos ? Outcome::loss
                                                     : Outcome::none};
}

TEST(SearchOverTypeableText, NoShiftJisWordInsideUtf8TextIsTakenForIt) {
  const std::vector<Character> characters = typeable_characters();
  ASSERT_GT(characters.size(), 7000u);
  Overlaps overlaps{characters, {}, {}};
  for (std::size_t i = 0; i < characters.size(); ++i) {
    overlaps.by_first_byte[static_cast<unsigned char>(characters[i].utf8[0])].push_back(i);
  }
  std::vector<std::string_view> words(ROSTER_NAMES.begin(), ROSTER_NAMES.end());
  words.insert(words.end(), {WIN.shift_jis, LOSS.shift_jis, score_line::MATCH_SUFFIX.shift_jis});
  // The text as a note of its own, behind a match typed by hand, and as an opponent.
  struct Frame {
    std::u32string before_wide, after_wide;
    std::string before = utf8_from_wide(before_wide), after = utf8_from_wide(after_wide);
  };
  const std::vector<Frame> frames = {
      {U"", U"\n"}, {U"4戦目 霊夢 vs ゲスト 勝 ", U"\r\n"}, {U"vs ", U" 負\n"}};
  std::set<std::u32string> seen;
  for (const std::string_view word : words) {
    overlaps.runs.clear();
    overlaps.find(word);
    for (const CharacterRun& run : overlaps.runs) {
      std::string utf8;
      std::u32string wide;
      for (const std::size_t c : run) {
        utf8 += characters[c].utf8;
        wide += characters[c].code_point;
      }
      seen.insert(wide);
      for (const Frame& frame : frames) {
        const std::string line = frame.before + utf8 + frame.after;
        const std::u32string line_wide = frame.before_wide + wide + frame.after_wide;
        const LineFields expected = fields_by_character(line_wide);
        ASSERT_EQ(parse_fields(line), expected) << line;
        FieldScanner scanner;
        for (std::size_t at = 0; at < line.size(); at += 2) {
          scan_piece(scanner, std::string_view(line).substr(at, 2));
        }
        ASSERT_EQ(scanned_fields(scanner), expected) << line;
        const bool names = first_name_by_character(line_wide) != letter_of(Own::no_name);
        ASSERT_EQ(naming_encoding(line), names ? std::optional(Encoding::utf8) : std::nullopt)
            << line;
      }
    }
  }
  // The overlaps known to have mixed a log up are among those found.
  for (const char32_t* known : {U"率", U"菟", U"叟", U"蕉"}) EXPECT_TRUE(seen.contains(known));
}

}  // namespace

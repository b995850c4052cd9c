// The program's texts in Shift_JIS (code page 932), derived when the program is compiled from
// their readable form. Each text is written once, as UTF-8 in the source: shift_jis<u8"勝率">
// is its Shift_JIS bytes, taken character by character from SHIFT_JIS_TABLE. A text with a
// character that the table lacks does not compile; the fix is a new row, with the character's
// bytes as `printf 'X' | iconv -f UTF-8 -t CP932 | od -An -tx1` gives them. The console reads
// the same table the other way to show the texts on a terminal that reads UTF-8.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ShiftJisCharacter {
  char32_t code_point;
  std::uint16_t bytes;  ///< the lead byte above the trail byte
};

/// Every character beyond ASCII that the program's texts use, in the order of their bytes, with
/// code page 932's bytes for it (ASCII is the same in both). ～ and － are where code page 932
/// parts from plain Shift_JIS in the characters a text is likeliest to want, a range and a
/// minus; they are here so that the first text using one gets code page 932's bytes.
// clang-format off
inline constexpr ShiftJisCharacter SHIFT_JIS_TABLE[] = {
    {U'　', 0x8140}, {U'、', 0x8141}, {U'。', 0x8142}, {U'・', 0x8145}, {U'々', 0x8158},
    {U'ー', 0x815B}, {U'＼', 0x815F}, {U'～', 0x8160}, {U'－', 0x817C}, {U'○', 0x819B},
    {U'●', 0x819C}, {U'あ', 0x82A0}, {U'い', 0x82A2}, {U'う', 0x82A4}, {U'え', 0x82A6},
    {U'か', 0x82A9}, {U'が', 0x82AA}, {U'き', 0x82AB}, {U'く', 0x82AD}, {U'け', 0x82AF},
    {U'げ', 0x82B0}, {U'こ', 0x82B1}, {U'ご', 0x82B2}, {U'さ', 0x82B3}, {U'し', 0x82B5},
    {U'じ', 0x82B6}, {U'す', 0x82B7}, {U'せ', 0x82B9}, {U'そ', 0x82BB}, {U'た', 0x82BD},
    {U'だ', 0x82BE}, {U'ち', 0x82BF}, {U'っ', 0x82C1}, {U'つ', 0x82C2}, {U'て', 0x82C4},
    {U'で', 0x82C5}, {U'と', 0x82C6}, {U'ど', 0x82C7}, {U'な', 0x82C8}, {U'に', 0x82C9},
    {U'の', 0x82CC}, {U'は', 0x82CD}, {U'ひ', 0x82D0}, {U'べ', 0x82D7}, {U'ほ', 0x82D9},
    {U'ま', 0x82DC}, {U'み', 0x82DD}, {U'む', 0x82DE}, {U'め', 0x82DF}, {U'も', 0x82E0},
    {U'や', 0x82E2}, {U'ょ', 0x82E5}, {U'よ', 0x82E6}, {U'ら', 0x82E7}, {U'り', 0x82E8},
    {U'る', 0x82E9}, {U'れ', 0x82EA}, {U'ろ', 0x82EB}, {U'わ', 0x82ED}, {U'を', 0x82F0},
    {U'ん', 0x82F1}, {U'ァ', 0x8340}, {U'ア', 0x8341}, {U'イ', 0x8343}, {U'ウ', 0x8345},
    {U'ェ', 0x8346}, {U'ォ', 0x8348}, {U'オ', 0x8349}, {U'カ', 0x834A}, {U'キ', 0x834C},
    {U'ク', 0x834E}, {U'グ', 0x834F}, {U'コ', 0x8352}, {U'ザ', 0x8355}, {U'シ', 0x8356},
    {U'ジ', 0x8357}, {U'ス', 0x8358}, {U'セ', 0x835A}, {U'タ', 0x835E}, {U'ダ', 0x835F},
    {U'チ', 0x8360}, {U'ッ', 0x8362}, {U'テ', 0x8365}, {U'ト', 0x8367}, {U'ド', 0x8368},
    {U'ニ', 0x836A}, {U'ネ', 0x836C}, {U'バ', 0x836F}, {U'パ', 0x8370}, {U'ピ', 0x8373},
    {U'フ', 0x8374}, {U'ブ', 0x8375}, {U'プ', 0x8376}, {U'ベ', 0x8378}, {U'ペ', 0x8379},
    {U'ポ', 0x837C}, {U'マ', 0x837D}, {U'ミ', 0x837E}, {U'ム', 0x8380}, {U'メ', 0x8381},
    {U'モ', 0x8382}, {U'ャ', 0x8383}, {U'ュ', 0x8385}, {U'ユ', 0x8386}, {U'ョ', 0x8387},
    {U'ラ', 0x8389}, {U'リ', 0x838A}, {U'ル', 0x838B}, {U'レ', 0x838C}, {U'ロ', 0x838D},
    {U'ワ', 0x838F}, {U'ン', 0x8393}, {U'以', 0x88C8}, {U'囲', 0x88CD}, {U'意', 0x88D3},
    {U'移', 0x88DA}, {U'一', 0x88EA}, {U'引', 0x88F8}, {U'越', 0x897A}, {U'押', 0x899F},
    {U'下', 0x89BA}, {U'果', 0x89CA}, {U'画', 0x89E6}, {U'改', 0x89FC}, {U'開', 0x8A4A},
    {U'外', 0x8A4F}, {U'確', 0x8A6D}, {U'隔', 0x8A75}, {U'完', 0x8AAE}, {U'環', 0x8AC2},
    {U'間', 0x8AD4}, {U'含', 0x8ADC}, {U'既', 0x8AF9}, {U'記', 0x8B4C}, {U'起', 0x8B4E},
    {U'挙', 0x8B93}, {U'境', 0x8BAB}, {U'近', 0x8BDF}, {U'区', 0x8BE6}, {U'苦', 0x8BEA},
    {U'空', 0x8BF3}, {U'遇', 0x8BF6}, {U'形', 0x8C60}, {U'計', 0x8C76}, {U'結', 0x8C8B},
    {U'月', 0x8C8E}, {U'見', 0x8CA9}, {U'現', 0x8CBB}, {U'言', 0x8CBE}, {U'限', 0x8CC0},
    {U'古', 0x8CC3}, {U'後', 0x8CE3}, {U'御', 0x8CE4}, {U'絞', 0x8D69}, {U'行', 0x8D73},
    {U'降', 0x8D7E}, {U'香', 0x8D81}, {U'高', 0x8D82}, {U'号', 0x8D86}, {U'合', 0x8D87},
    {U'刻', 0x8D8F}, {U'込', 0x8D9E}, {U'今', 0x8DA1}, {U'左', 0x8DB6}, {U'沙', 0x8DB9},
    {U'最', 0x8DC5}, {U'在', 0x8DDD}, {U'咲', 0x8DE7}, {U'作', 0x8DEC}, {U'削', 0x8DED},
    {U'参', 0x8E51}, {U'算', 0x8E5A}, {U'使', 0x8E67}, {U'子', 0x8E71}, {U'指', 0x8E77},
    {U'紫', 0x8E87}, {U'試', 0x8E8E}, {U'字', 0x8E9A}, {U'時', 0x8E9E}, {U'次', 0x8E9F},
    {U'示', 0x8EA6}, {U'自', 0x8EA9}, {U'式', 0x8EAE}, {U'者', 0x8ED2}, {U'取', 0x8EE6},
    {U'手', 0x8EE8}, {U'受', 0x8EF3}, {U'終', 0x8F49}, {U'週', 0x8F54}, {U'出', 0x8F6F},
    {U'準', 0x8F80}, {U'順', 0x8F87}, {U'初', 0x8F89}, {U'緒', 0x8F8F}, {U'書', 0x8F91},
    {U'除', 0x8F9C}, {U'勝', 0x8F9F}, {U'少', 0x8FAD}, {U'消', 0x8FC1}, {U'照', 0x8FC6},
    {U'象', 0x8FDB}, {U'上', 0x8FE3}, {U'場', 0x8FEA}, {U'信', 0x904D}, {U'新', 0x9056},
    {U'推', 0x9084}, {U'数', 0x9094}, {U'制', 0x90A7}, {U'性', 0x90AB}, {U'成', 0x90AC},
    {U'整', 0x90AE}, {U'績', 0x90D1}, {U'設', 0x90DD}, {U'説', 0x90E0}, {U'先', 0x90E6},
    {U'戦', 0x90ED}, {U'選', 0x9149}, {U'前', 0x914F}, {U'全', 0x9153}, {U'相', 0x918A},
    {U'遭', 0x9198}, {U'続', 0x91B1}, {U'存', 0x91B6}, {U'対', 0x91CE}, {U'待', 0x91D2},
    {U'択', 0x91F0}, {U'端', 0x925B}, {U'値', 0x926C}, {U'中', 0x9286}, {U'長', 0x92B7},
    {U'直', 0x92BC}, {U'低', 0x92E1}, {U'定', 0x92E8}, {U'途', 0x9372}, {U'動', 0x93AE},
    {U'同', 0x93AF}, {U'得', 0x93BE}, {U'読', 0x93C7}, {U'日', 0x93FA}, {U'入', 0x93FC},
    {U'認', 0x9446}, {U'敗', 0x9473}, {U'配', 0x947A}, {U'白', 0x9492}, {U'版', 0x94C5},
    {U'範', 0x94CD}, {U'番', 0x94D4}, {U'美', 0x94FC}, {U'標', 0x9557}, {U'表', 0x955C},
    {U'秒', 0x9562}, {U'不', 0x9573}, {U'付', 0x9574}, {U'負', 0x9589}, {U'幅', 0x959D},
    {U'分', 0x95AA}, {U'文', 0x95B6}, {U'別', 0x95CA}, {U'変', 0x95CF}, {U'保', 0x95DB},
    {U'補', 0x95E2}, {U'方', 0x95FB}, {U'魔', 0x9682}, {U'末', 0x9696}, {U'満', 0x969E},
    {U'未', 0x96A2}, {U'夢', 0x96B2}, {U'名', 0x96BC}, {U'明', 0x96BE}, {U'面', 0x96CA},
    {U'目', 0x96DA}, {U'戻', 0x96DF}, {U'夜', 0x96E9}, {U'幽', 0x9748}, {U'余', 0x975D},
    {U'妖', 0x9764}, {U'曜', 0x976A}, {U'用', 0x9770}, {U'葉', 0x9774}, {U'乱', 0x9790},
    {U'覧', 0x9797}, {U'理', 0x979D}, {U'率', 0x97A6}, {U'了', 0x97B9}, {U'両', 0x97BC},
    {U'力', 0x97CD}, {U'鈴', 0x97E9}, {U'霊', 0x97EC}, {U'列', 0x97F1}, {U'連', 0x9841},
    {U'録', 0x985E}, {U'萃', 0xE4C2},
};
// clang-format on

/// True for the bytes that open a two-byte character in code page 932.
constexpr bool is_shift_jis_lead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
}

/// True for the bytes that can close a two-byte character.
constexpr bool is_shift_jis_trail(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xfc && byte != 0x7f;
}

/// The character of a byte pair, U+FFFD when the table lacks it.
constexpr char32_t character_of_shift_jis(std::uint16_t bytes) {
  const auto* found =
      std::ranges::lower_bound(SHIFT_JIS_TABLE, bytes, {}, &ShiftJisCharacter::bytes);
  return found != std::end(SHIFT_JIS_TABLE) && found->bytes == bytes ? found->code_point
                                                                     : U'\uFFFD';
}

/// `shift_jis` in UTF-8: ASCII as it is, every pair that the table holds as its character, and
/// U+FFFD for any other pair or for a byte that opens no character.
std::string utf8_from_shift_jis(std::string_view shift_jis);

namespace shift_jis_detail {

// Neither is constexpr nor defined: reaching one while a text is converted stops the build with
// its name in the message.
void character_missing_from_the_shift_jis_table();
void text_is_not_utf8();

constexpr bool table_is_in_order() {
  for (const ShiftJisCharacter& row : SHIFT_JIS_TABLE) {
    if (row.code_point < 0x80 || !is_shift_jis_lead(static_cast<unsigned char>(row.bytes >> 8)) ||
        !is_shift_jis_trail(static_cast<unsigned char>(row.bytes & 0xff))) {
      return false;
    }
  }
  // Strictly: no pair twice, and character_of_shift_jis can search by halves.
  return std::ranges::is_sorted(SHIFT_JIS_TABLE, std::ranges::less_equal{},
                                &ShiftJisCharacter::bytes);
}
static_assert(table_is_in_order(),
              "every row is one two-byte character, in the order of its bytes");

/// The code point that starts at `at`, with `at` moved past it.
constexpr char32_t next_code_point(std::u8string_view text, std::size_t& at) {
  const char32_t lead = text[at];
  const std::size_t length = lead < 0x80             ? 1
                             : (lead & 0xe0) == 0xc0 ? 2
                             : (lead & 0xf0) == 0xe0 ? 3
                             : (lead & 0xf8) == 0xf0 ? 4
                                                     : 0;
  if (length == 0 || at + length > text.size()) text_is_not_utf8();
  char32_t code_point = length == 1 ? lead : lead & (0x7fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const char32_t next = text[at + i];
    if ((next & 0xc0) != 0x80) text_is_not_utf8();
    code_point = code_point << 6 | (next & 0x3f);
  }
  at += length;
  return code_point;
}

constexpr std::uint16_t bytes_of(char32_t code_point) {
  for (const ShiftJisCharacter& row : SHIFT_JIS_TABLE) {
    if (row.code_point == code_point) return row.bytes;
  }
  character_missing_from_the_shift_jis_table();
  return 0;
}

constexpr std::size_t shift_jis_size(std::u8string_view text) {
  std::size_t size = 0;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t code_point = next_code_point(text, at);
    size += code_point < 0x80 ? 1 : (bytes_of(code_point), 2);
  }
  return size;
}

template <std::size_t N>
constexpr std::array<char, N> encode(std::u8string_view text) {
  std::array<char, N> out{};
  std::size_t put = 0;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t code_point = next_code_point(text, at);
    if (code_point < 0x80) {
      out[put++] = static_cast<char>(code_point);
    } else {
      const std::uint16_t bytes = bytes_of(code_point);
      out[put++] = static_cast<char>(bytes >> 8);
      out[put++] = static_cast<char>(bytes & 0xff);
    }
  }
  return out;
}

/// A u8 string literal as a template argument.
template <std::size_t N>
struct Utf8Literal {
  char8_t chars[N];
  constexpr Utf8Literal(const char8_t (&literal)[N]) { std::copy_n(literal, N, chars); }
  constexpr std::u8string_view view() const { return {chars, N - 1}; }
};

// The size on its own first, so that a missing character is reported as such, not as a failed
// template argument.
template <Utf8Literal text>
inline constexpr std::size_t SIZE = shift_jis_size(text.view());
template <Utf8Literal text>
inline constexpr std::array<char, SIZE<text>> BYTES = encode<SIZE<text>>(text.view());

}  // namespace shift_jis_detail

/// The Shift_JIS bytes of a UTF-8 literal, converted at compile time: shift_jis<u8"勝">.
template <shift_jis_detail::Utf8Literal text>
inline constexpr std::string_view shift_jis{shift_jis_detail::BYTES<text>.data(),
                                            shift_jis_detail::BYTES<text>.size()};

namespace shift_jis_detail {

template <Utf8Literal text>
inline constexpr std::array<char, text.view().size()> UTF8_BYTES = [] {
  std::array<char, text.view().size()> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(text.view()[i]);
  return out;
}();

}  // namespace shift_jis_detail

/// The same literal's UTF-8 bytes as plain chars, for output that is UTF-8 on every platform
/// (CSV, JSON): utf8<u8"勝">.
template <shift_jis_detail::Utf8Literal text>
inline constexpr std::string_view utf8{shift_jis_detail::UTF8_BYTES<text>.data(),
                                       shift_jis_detail::UTF8_BYTES<text>.size()};

/// One text in both forms, from one literal.
struct TextForms {
  std::string_view shift_jis;
  std::string_view utf8;
  /// A text stands for its Shift_JIS, the form the program prints and stores.
  constexpr operator std::string_view() const { return shift_jis; }
};
template <shift_jis_detail::Utf8Literal text>
inline constexpr TextForms text_forms{shift_jis<text>, utf8<text>};

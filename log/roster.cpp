#include "log/roster.h"

#include <array>

namespace {

// Menu order, report order and search order all follow this table.
constexpr std::array<std::string_view, ROSTER_SIZE> NAMES = {
    "\x97\xec\x96\xb2",                          // 霊夢
    "\x96\x82\x97\x9d\x8d\xb9",                  // 魔理沙
    "\x8d\xe7\x96\xe9",                          // 咲夜
    "\x83\x41\x83\x8a\x83\x58",                  // アリス
    "\x83\x70\x83\x60\x83\x85\x83\x8a\x81\x5b",  // パチュリー
    "\x97\x64\x96\xb2",                          // 妖夢
    "\x83\x8c\x83\x7e\x83\x8a\x83\x41",          // レミリア
    "\x97\x48\x81\x58\x8e\x71",                  // 幽々子
    "\x8e\x87",                                  // 紫
    "\xe4\xc2\x8d\x81",                          // 萃香
    "\x94\xfc\x97\xe9",                          // 美鈴
};

}  // namespace

std::string_view code_to_name(char code) {
  if (code == WIN_CODE) return WIN_NAME;
  if (code == LOSS_CODE) return LOSS_NAME;
  return NAMES[static_cast<std::size_t>(roster_index(code))];
}

CharacterCode name_to_code(std::string_view text) {
  for (int i = 0; i < ROSTER_SIZE; ++i) {
    if (text.find(NAMES[static_cast<std::size_t>(i)]) != std::string_view::npos) {
      return static_cast<CharacterCode>(FIRST_CHARACTER + i);
    }
  }
  return ALL_CHARACTERS;
}

#!/usr/bin/env bash
# A character outside the Shift_JIS table stops the build, naming the reason; the same text
# with code page 932's character compiles.
#   outside_table_test.sh COMPILER SOURCE_DIR
set -uo pipefail
compiler=$1
src=$2
fixture="$src/tests/character_outside_table.cpp"
flags=(-std=c++20 -fsyntax-only -I "$src")

if ! "$compiler" "${flags[@]}" -DIN_TABLE "$fixture"; then
  echo "the text with a character from the table does not compile" >&2
  exit 1
fi
if errors=$("$compiler" "${flags[@]}" "$fixture" 2>&1); then
  echo "a text with a character outside the table compiled" >&2
  exit 1
fi
if ! grep -q character_missing_from_the_shift_jis_table <<<"$errors"; then
  echo "the build stopped, but not for the missing character:" >&2
  echo "$errors" >&2
  exit 1
fi
echo "a character outside the table is a compile error"

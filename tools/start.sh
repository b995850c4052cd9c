#!/usr/bin/env bash
# Starts a built matchup so that a terminal shows its Shift_JIS as readable text:
#   start.sh PROGRAM
# On a terminal whose locale speaks UTF-8, the program runs under luit, which converts between
# the two; anywhere else (another terminal, a file, a pipe) its bytes pass unchanged.
set -euo pipefail
program=$1

utf8_terminal() {
  [ -t 1 ] || return 1
  case "$(locale charmap 2>/dev/null)" in
    UTF-8 | utf8) return 0 ;;
    *) return 1 ;;
  esac
}

if utf8_terminal; then
  if command -v luit >/dev/null 2>&1; then
    exec luit -encoding SJIS -- "$program"
  fi
  echo "matchup: Japanese text needs luit on a UTF-8 terminal; install it with: sudo apt-get install luit" >&2
fi
exec "$program"

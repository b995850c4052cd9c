# Sourced by the shell tests: skip, saying why, when a tool is missing; under CI, where every
# test must run, fail instead. Exit code 77 is what the test runner counts as skipped.
skip() {
  if [ -n "${CI:-}" ]; then
    echo "cannot run in CI: $1" >&2
    exit 1
  fi
  echo "skipped: $1" >&2
  # For the list of reasons ctest prints at the end (tests/skip_reasons.cmake).
  if [ -n "${MATCHUP_SKIP_REASONS:-}" ] && [ -n "${MATCHUP_SKIP_TEST:-}" ]; then
    mkdir -p "$MATCHUP_SKIP_REASONS"
    printf '%s: %s\n' "$MATCHUP_SKIP_TEST" "$1" >"$MATCHUP_SKIP_REASONS/$MATCHUP_SKIP_TEST.txt"
  fi
  exit 77
}

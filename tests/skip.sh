# Sourced by the shell tests: skip, saying why, when a tool is missing; under CI, where every
# test must run, fail instead. Exit code 77 is what the test runner counts as skipped.
skip() {
  if [ -n "${CI:-}" ]; then
    echo "cannot run in CI: $1" >&2
    exit 1
  fi
  echo "skipped: $1" >&2
  exit 77
}

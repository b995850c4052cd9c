# Sourced by the tests on real terminals, after skip.sh: a tmux server of the test's own and a
# scratch folder, $work, both gone at exit; a session's screen, waiting for a text on it, and
# failing with the screen shown.
#   source tmux.sh NAME
command -v tmux >/dev/null || skip "tmux is not installed"
work=$(mktemp -d)
socket="matchup-$1-$$"
tmux_() { tmux -u -L "$socket" "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

screen() { tmux_ capture-pane -p -J -S - -t "$1"; }
fail() {
  echo "$1" >&2
  if [ -n "${2:-}" ]; then
    echo "--- screen ---" >&2
    screen "$2" >&2
  fi
  exit 1
}
wait_for() {
  for _ in $(seq 1 200); do
    if screen "$1" | grep -qF -- "$2"; then return 0; fi
    sleep 0.05
  done
  fail "the screen never showed: $2" "$1"
}

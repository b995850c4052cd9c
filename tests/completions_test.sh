#!/usr/bin/env bash
# The completion scripts in their shells: bash completes through COMP_WORDS as it does at a
# prompt, fish through `complete -C`, zsh loads the script both ways it is installed (sourced,
# and found in $fpath by compinit) and binds it to matchup. The commands offered are the ones
# the help lists, so a command added to the parser and not to the scripts fails here.
#   completions_test.sh PROGRAM
set -euo pipefail
program=$1

source "$(dirname "${BASH_SOURCE[0]}")/skip.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "$1" >&2
  exit 1
}
export LANG=C.UTF-8
commands=$("$program" --help | sed -n 's/^  matchup \([a-z][a-z]*\).*/\1/p' | sort -u | paste -sd' ' -)
[ -n "$commands" ] || fail "the help lists no commands"

# --- bash: complete LINE EXPECTED, where LINE ends at the cursor.
"$program" completions bash >"$work/matchup.bash"
source "$work/matchup.bash"
complete_bash() {
  read -r -a COMP_WORDS <<<"$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _matchup
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ' -)
  [ "$got" = "$2" ] || fail "bash: '$1' completed to '$got', not '$2'"
}
complete_bash "matchup " "$(printf '%s\n' $commands --help --log --version | sort | paste -sd' ' -)"
complete_bash "matchup rec" "record"
complete_bash "matchup --log other.txt rep" "report"
complete_bash "matchup record パ" "パチュリー"
complete_bash "matchup record a 魔" "魔理沙"
complete_bash "matchup record a b " "1 2 l loss w win 勝ち 負け"
complete_bash "matchup record a b --log x " "1 2 l loss w win 勝ち 負け"
complete_bash "matchup record a b w" "w win"
complete_bash "matchup report --own a" "a all"
complete_bash "matchup report --format " "csv json text"
complete_bash "matchup export --format " "csv json"
complete_bash "matchup matrix --color a" "always auto"
complete_bash "matchup undo -" "--help --log --yes -y"
complete_bash "matchup completions " "bash fish powershell zsh"
# A value, never an option, after an option that takes one; the command's options after it.
complete_bash "matchup serve --port " ""
complete_bash "matchup serve --port 8080 --o" "--open"
mkdir -p "$work/texts" "$work/tiles"
(cd "$work" && complete_bash "matchup serve --files t" "texts tiles")
(cd "$work" && complete_bash "matchup serve --files texts --p" "--port")
complete -p matchup | grep -qF -- '-F _matchup' || fail "bash: the completion is not bound to matchup"
echo "bash completes commands, options, their values, characters and outcomes"

# --- zsh: sourced after compinit, and found in $fpath.
if command -v zsh >/dev/null; then
  "$program" completions zsh >"$work/_matchup"
  zsh -f -c "autoload -U compinit && compinit -u -d '$work/zcompdump-1'; source '$work/_matchup';
    [[ \$_comps[matchup] == _matchup ]]" || fail "zsh: the sourced script does not bind matchup"
  zsh -f -c "fpath=('$work' \$fpath); autoload -U compinit && compinit -u -d '$work/zcompdump-2';
    [[ \$_comps[matchup] == _matchup ]] && autoload +X _matchup && (( \$+functions[_matchup] ))" ||
    fail "zsh: compinit does not find _matchup in \$fpath"
  zsh -n "$work/_matchup" || fail "zsh: the script does not parse"
  echo "zsh loads the script sourced and from \$fpath"
else
  echo "zsh is not installed: its script is not loaded" >&2
fi

# --- fish: complete -C gives what a Tab would offer.
if command -v fish >/dev/null; then
  "$program" completions fish >"$work/matchup.fish"
  complete_fish() {
    local got
    got=$(fish --no-config -c "source '$work/matchup.fish'; complete -C '$1'" | cut -f1 | sort |
      paste -sd' ' -)
    [ "$got" = "$2" ] || fail "fish: '$1' completed to '$got', not '$2'"
  }
  complete_fish "matchup rec" "record"
  complete_fish "matchup record a b " "1 2 l loss w win 勝ち 負け"
  complete_fish "matchup record 咲" "咲夜"
  complete_fish "matchup export --format " "csv json"
  complete_fish "matchup matrix --color=" "--color=always --color=auto --color=never"
  complete_fish "matchup completions " "bash fish powershell zsh"
  fish_commands=$(fish --no-config -c "source '$work/matchup.fish'; complete -C 'matchup '" |
    cut -f1 | grep -v '^-' | sort | paste -sd' ' -)
  [ "$fish_commands" = "$(printf '%s\n' $commands | sort | paste -sd' ' -)" ] ||
    fail "fish offers the commands '$fish_commands', the help lists '$commands'"
  echo "fish completes commands, values, characters and outcomes"
else
  echo "fish is not installed: its script is not loaded" >&2
fi

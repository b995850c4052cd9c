/*
 * Holds one completion script per shell as a raw string and turns its placeholders into the real
 * character and outcome words during constant evaluation. fill walks a script and hands its pieces
 * to a callback. It runs twice per script: filled_size adds up the lengths, then FILLED copies the
 * same pieces into an array of exactly that size. completion_script only picks one of the finished
 * arrays at run time and returns a view of it, so the result needs no allocation and stays valid
 * for the whole run.
 */
#include "app/completions.h"

#include <array>
#include <cstddef>

#include "words/texts.h"
#include "words/typed_words.h"

// Each script is written out whole in the shell's own language, which reads more plainly than
// one generated from the parser's table; completions_test.cpp holds the commands and options
// each offers against that table, so an option added to the parser and missing here fails
// there, and tests/completions_test.sh runs the scripts in their shells. The characters and the
// outcomes are the words/ room's own, filled in where a script says {{characters}} or
// {{outcomes}} ({{quoted ...}} for PowerShell's 'a', 'b') when the program is compiled.

namespace {

// The loop skips the word after an option that takes a value, so the first plain word left is the
// command and the rest are counted as operands. For `matchup record --log f a` with the cursor on
// the next word, f is skipped and operands is 1, so characters are still offered; at 2 the
// outcomes follow. An option that takes a value belongs in that list and in the case on prev.
// --session and --lan are left out of the list because their value is optional; their commands
// never look at operands.
constexpr std::string_view BASH =
    R"script(# matchup's completion for bash: `source <(matchup completions bash)`, or saved as
# /usr/share/bash-completion/completions/matchup.
_matchup() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local characters="{{characters}}"
  local command="" operands=0 i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --log | --own | --last | --from | --to | --min | --format | --output | -o | --color | --port | --files | --since | --until | --gap | --rival | --vs | --by) i=$((i + 1)) ;;
      -*) ;;
      *) if [[ -z $command ]]; then command=${COMP_WORDS[i]}; else operands=$((operands + 1)); fi ;;
    esac
  done
  local IFS=$' \t\n'
  case $prev in
    --log | --output | -o) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --files) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --own) COMPREPLY=($(compgen -W "$characters l all" -- "$cur")); return ;;
    --last | --from | --to | --min | --port | --since | --until | --gap | --rival | --session | --vs) COMPREPLY=(); return ;;
    --by) COMPREPLY=($(compgen -W "rival" -- "$cur")); return ;;
    --color) COMPREPLY=($(compgen -W "auto always never" -- "$cur")); return ;;
    --format)
      if [[ $command == export ]]; then
        COMPREPLY=($(compgen -W "csv json" -- "$cur"))
      else
        COMPREPLY=($(compgen -W "text csv json" -- "$cur"))
      fi
      return ;;
  esac
  local words
  case $command in
    "") words="record undo report matrix export html serve check note completions --log --help --version" ;;
    record)
      if [[ $cur == -* ]]; then words="--vs --log --help"
      elif ((operands < 2)); then words=$characters
      elif ((operands == 2)); then words="{{outcomes}}"
      fi ;;
    undo) words="--yes -y --log --help" ;;
    report) words="--own --last --from --to --since --until --today --week --session --gap --rival --min --by --format --log --help" ;;
    matrix) words="--last --from --to --since --until --today --week --session --gap --rival --all --format --color --log --help" ;;
    export) words="--from --to --since --until --today --week --session --gap --rival --format --log --help" ;;
    html) words="--own --last --from --to --since --until --today --week --session --gap --rival --min --by --output -o --log --help" ;;
    serve) words="--port --open --files --new-token --lan --log --help" ;;
    check) words="--fix --log --help" ;;
    note)
      if [[ $cur == -* ]]; then words="--clear --log --help"
      elif ((operands == 0)); then words=$characters
      elif ((operands == 1)); then words=$characters
      fi ;;
    completions) ((operands == 0)) && words="bash zsh fish powershell" ;;
  esac
  COMPREPLY=($(compgen -W "$words" -- "$cur"))
}
complete -F _matchup matchup
)script";

// The literal opens with #compdef because compinit reads that tag from a file's first line;
// nothing may come before it. `*::` narrows words to what follows the program's name, so $words[1]
// is the command and operand 1 is the word after it. "${characters[*]}" joins the list into one
// argument, which a spec such as 1:own:(...) needs; [@] would split it. The closing test tells the
// two ways of loading apart: autoloaded, the file is itself running as _matchup and must complete
// at once; sourced, it registers with compdef.
constexpr std::string_view ZSH = R"script(#compdef matchup
# matchup's completion for zsh: saved as _matchup in a folder of $fpath (Debian's package puts
# it in /usr/share/zsh/vendor-completions), or `source <(matchup completions zsh)` after
# compinit.
_matchup() {
  local -a characters=({{characters}})
  local -a commands=(
    'record:1試合を記録'
    'undo:最後の1試合を取り消す'
    'report:相手ごとの勝敗と勝率'
    'matrix:全キャラ対全キャラの勝敗表'
    'export:全試合を書き出す'
    'html:相性表と勝率の推移のページ'
    'serve:ブラウザで記録と成績、配信用のオーバーレイ'
    'check:日付と行の対応を調べる'
    'note:相手ごとのメモ'
    'completions:シェルの補完スクリプト'
  )
  local log='--log[記録ファイル]:log file:_files'
  local -a range=('--from[N行目から]:line:' '--to[M行目まで]:line:' '--last[最新N試合]:count:')
  local -a choice=('--since[この日から (YYYY-MM-DD)]:date:' '--until[この日まで (YYYY-MM-DD)]:date:'
    '--today[今日の試合]' '--week[今週の試合]' '--session[最新のセッション、Nで最新からN番目]::nth:'
    '--gap[セッションを分ける間隔 (3h、90m)]:duration:' '--rival[対戦者]:name:')
  local curcontext=$curcontext state line
  _arguments -C "$log" '(- *)'{-h,--help}'[説明]' '(- *)--version[版]' \
    '1: :->command' '*:: :->operands' && return
  case $state in
    command) _describe -t commands 'matchup command' commands ;;
    operands)
      case $words[1] in
        record) _arguments "$log" '--vs[対戦者の名前]:name:' "1:own:(${characters[*]})" \
          "2:opponent:(${characters[*]})" '3:outcome:({{outcomes}})' ;;
        undo) _arguments "$log" '(-y --yes)'{-y,--yes}'[確認なしで取り消す]' ;;
        report) _arguments "$log" "--own[自キャラ]:own:(l all ${characters[*]})" \
          '--last[最新N試合]:count:' '--from[N行目から]:line:' '--to[M行目まで]:line:' \
          '--min[得意と苦手の最少試合数]:count:' '--by[対戦者ごと]:by:(rival)' \
          '--format[形式]:format:(text csv json)' \
          "$choice[@]" ;;
        matrix) _arguments "$log" '--last[最新N試合]:count:' '--from[N行目から]:line:' \
          '--to[M行目まで]:line:' '--all[試合のない行と列も]' \
          '--format[形式]:format:(text csv json)' '--color[色]:when:(auto always never)' \
          "$choice[@]" ;;
        export) _arguments "$log" '--from[N行目から]:line:' '--to[M行目まで]:line:' \
          '--format[形式]:format:(csv json)' "$choice[@]" ;;
        html) _arguments "$log" "--own[自キャラ]:own:(l all ${characters[*]})" \
          '--last[最新N試合]:count:' '--from[N行目から]:line:' '--to[M行目まで]:line:' \
          '--min[得意と苦手の最少試合数]:count:' '--by[対戦者ごと]:by:(rival)' \
          '(-o --output)'{-o,--output}'[ページのファイル]:file:_files' "$choice[@]" ;;
        serve) _arguments "$log" '--port[ポート]:port:' '--open[ブラウザで開く]' \
          '--new-token[合言葉を作り直す]' '--lan[ネットワークからも]::address:' \
          '--files[テキストファイルのフォルダ]:folder:_files -/' ;;
        check) _arguments "$log" '--fix[日付を行に合わせて書き直す]' ;;
        note) _arguments "$log" '--clear[メモを消す]' "1:own:(${characters[*]})" \
          "2:opponent:(${characters[*]})" '3:text:' ;;
        completions) _arguments '1:shell:(bash zsh fish powershell)' ;;
      esac ;;
  esac
}
if [[ $funcstack[1] == _matchup ]]; then
  _matchup "$@"
else
  compdef _matchup matchup
fi
)script";

// The count includes the command, so it runs one ahead of the bash script's: after `matchup
// record` it is 1, after one character 2 (both offer characters), and at 3 the outcomes come.
// $commands and $characters are local to the load, so they are expanded in double quotes while the
// file is read; (__matchup_operands) inside such quotes is kept as text and run at each
// completion. The bare -f turns file names off for the whole program, and -F brings them back for
// --log and --output.
constexpr std::string_view FISH =
    R"script(# matchup's completion for fish: `matchup completions fish | source`, or saved as
# matchup.fish in a completions folder (Debian's package puts it in
# /usr/share/fish/vendor_completions.d).
set -l commands record undo report matrix export html serve check note completions
set -l characters {{characters}}

# How many words before the cursor are not options or their values, the command included.
function __matchup_operands
    set -l words (commandline -opc)
    set -e words[1]
    set -l count 0
    set -l skip 0
    for word in $words
        if test $skip = 1
            set skip 0
            continue
        end
        switch $word
            case --log --own --last --from --to --min --format --output -o --color --port --files --since --until --gap --rival --vs --by
                set skip 1
            case '-*'
            case '*'
                set count (math $count + 1)
        end
    end
    echo $count
end

complete -c matchup -f
complete -c matchup -n "not __fish_seen_subcommand_from $commands" -a record -d 1試合を記録
complete -c matchup -n "not __fish_seen_subcommand_from $commands" -a undo -d 最後の1試合を取り消す
complete -c matchup -n "not __fish_seen_subcommand_from $commands" -a report -d 相手ごとの勝敗と勝率
complete -c matchup -n "not __fish_seen_subcommand_from $commands" -a matrix -d 全キャラ対全キャラの勝敗表
complete -c matchup -n "not __fish_seen_subcommand_from $commands" -a export -d 全試合を書き出す
complete -c matchup -n "not __fish_seen_subcommand_from $commands" -a html -d 相性表と勝率の推移のページ
complete -c matchup -n "not __fish_seen_subcommand_from $commands" -a serve -d ブラウザで記録と成績、配信用のオーバーレイ
complete -c matchup -n "not __fish_seen_subcommand_from $commands" -a check -d 日付と行の対応を調べる
complete -c matchup -n "not __fish_seen_subcommand_from $commands" -a note -d 相手ごとのメモ
complete -c matchup -n "not __fish_seen_subcommand_from $commands" -a completions -d シェルの補完スクリプト
complete -c matchup -n "not __fish_seen_subcommand_from $commands" -l version -d 版を表示
complete -c matchup -s h -l help -d この説明
complete -c matchup -l log -r -F -d 記録ファイル
complete -c matchup -n "__fish_seen_subcommand_from record; and test (__matchup_operands) -le 2" -a "$characters"
complete -c matchup -n "__fish_seen_subcommand_from record; and test (__matchup_operands) -eq 3" -a "{{outcomes}}"
complete -c matchup -n "__fish_seen_subcommand_from record" -l vs -x -d 対戦者の名前
complete -c matchup -n "__fish_seen_subcommand_from undo" -s y -l yes -d 確認なしで取り消す
complete -c matchup -n "__fish_seen_subcommand_from report html" -l own -x -a "l all $characters" -d 自キャラ
complete -c matchup -n "__fish_seen_subcommand_from report matrix html" -l last -x -d 最新N試合
complete -c matchup -n "__fish_seen_subcommand_from report matrix export html" -l from -x -d N行目から
complete -c matchup -n "__fish_seen_subcommand_from report matrix export html" -l to -x -d M行目まで
complete -c matchup -n "__fish_seen_subcommand_from report html" -l min -x -d 得意と苦手の最少試合数
complete -c matchup -n "__fish_seen_subcommand_from matrix" -l all -d 試合のない行と列も
complete -c matchup -n "__fish_seen_subcommand_from report matrix export html" -l since -x -d この日から
complete -c matchup -n "__fish_seen_subcommand_from report matrix export html" -l until -x -d この日まで
complete -c matchup -n "__fish_seen_subcommand_from report matrix export html" -l today -d 今日の試合
complete -c matchup -n "__fish_seen_subcommand_from report matrix export html" -l week -d 今週の試合
complete -c matchup -n "__fish_seen_subcommand_from report matrix export html" -l session -d 最新のセッション
complete -c matchup -n "__fish_seen_subcommand_from report matrix export html" -l gap -x -d セッションを分ける間隔
complete -c matchup -n "__fish_seen_subcommand_from report matrix export html" -l rival -x -d 対戦者
complete -c matchup -n "__fish_seen_subcommand_from report matrix" -l format -x -a "text csv json" -d 形式
complete -c matchup -n "__fish_seen_subcommand_from export" -l format -x -a "csv json" -d 形式
complete -c matchup -n "__fish_seen_subcommand_from matrix" -l color -x -a "auto always never" -d 色
complete -c matchup -n "__fish_seen_subcommand_from html" -s o -l output -r -F -d ページのファイル
complete -c matchup -n "__fish_seen_subcommand_from serve" -l port -x -d ポート
complete -c matchup -n "__fish_seen_subcommand_from serve" -l open -d ブラウザで開く
complete -c matchup -n "__fish_seen_subcommand_from serve" -l new-token -d 合言葉を作り直す
complete -c matchup -n "__fish_seen_subcommand_from serve" -l lan -d ネットワークからも
complete -c matchup -n "__fish_seen_subcommand_from serve" -l files -r -a "(__fish_complete_directories)" -d テキストファイルのフォルダ
complete -c matchup -n "__fish_seen_subcommand_from check" -l fix -d 日付を行に合わせて書き直す
complete -c matchup -n "__fish_seen_subcommand_from report html" -l by -x -a rival -d 対戦者ごと
complete -c matchup -n "__fish_seen_subcommand_from note" -l clear -d メモを消す
complete -c matchup -n "__fish_seen_subcommand_from note; and test (__matchup_operands) -le 2" -a "$characters"
complete -c matchup -n "__fish_seen_subcommand_from completions; and test (__matchup_operands) -eq 1" -a "bash zsh fish powershell"
)script";

// The filter on $words drops the word being typed, so $words[-1] is the one before it. With the
// cursor right after `matchup report --format c`, the c ends at the cursor and equals
// $wordToComplete, so it goes; the previous word is --format, the candidates are text, csv and
// json, and the last filter leaves csv. The space in `{ {{quoted outcomes}} }` matters: in `{{{`
// the first two braces would be taken as the opening, and the placeholder would no longer start
// with "quoted ".
constexpr std::string_view POWERSHELL =
    R"script(# matchup's completion for PowerShell: `matchup completions powershell | Out-String | Invoke-Expression`,
# or that line in $PROFILE.
Register-ArgumentCompleter -Native -CommandName matchup, matchup.exe -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)
    $characters = @({{quoted characters}})
    $words = @($commandAst.CommandElements | Select-Object -Skip 1 |
        Where-Object { $_.Extent.EndOffset -lt $cursorPosition -or $_.ToString() -ne $wordToComplete } |
        ForEach-Object { $_.ToString() })
    $command = $null
    $operands = 0
    for ($i = 0; $i -lt $words.Count; $i++) {
        $word = $words[$i]
        if ($word -in '--log', '--own', '--last', '--from', '--to', '--min', '--format', '--output', '-o', '--color', '--port', '--files', '--since', '--until', '--gap', '--rival', '--vs', '--by') { $i++ }
        elseif ($word.StartsWith('-')) { }
        elseif ($null -eq $command) { $command = $word }
        else { $operands++ }
    }
    $previous = if ($words.Count -gt 0) { $words[-1] } else { '' }
    $candidates = switch ($previous) {
        '--own' { @('l', 'all') + $characters }
        '--color' { 'auto', 'always', 'never' }
        '--by' { 'rival' }
        '--format' { if ($command -eq 'export') { 'csv', 'json' } else { 'text', 'csv', 'json' } }
        # A number, or a path that PowerShell's own completion offers once nothing is given.
        { $_ -in '--log', '--output', '-o', '--files', '--last', '--from', '--to', '--min', '--port', '--since', '--until', '--gap', '--rival', '--vs' } { }
        default {
            switch ($command) {
                $null { 'record', 'undo', 'report', 'matrix', 'export', 'html', 'serve', 'check', 'note', 'completions', '--log', '--help', '--version' }
                'record' { if ($operands -lt 2) { $characters } elseif ($operands -eq 2) { {{quoted outcomes}} } else { '--vs', '--log' } }
                'undo' { '--yes', '-y', '--log' }
                'report' { '--own', '--last', '--from', '--to', '--since', '--until', '--today', '--week', '--session', '--gap', '--rival', '--min', '--by', '--format', '--log' }
                'matrix' { '--last', '--from', '--to', '--since', '--until', '--today', '--week', '--session', '--gap', '--rival', '--all', '--format', '--color', '--log' }
                'export' { '--from', '--to', '--since', '--until', '--today', '--week', '--session', '--gap', '--rival', '--format', '--log' }
                'html' { '--own', '--last', '--from', '--to', '--since', '--until', '--today', '--week', '--session', '--gap', '--rival', '--min', '--by', '--output', '-o', '--log' }
                'serve' { '--port', '--open', '--files', '--new-token', '--lan', '--log' }
                'check' { '--fix', '--log' }
                'note' { if ($operands -lt 2) { $characters } else { '--clear', '--log' } }
                'completions' { if ($operands -eq 0) { 'bash', 'zsh', 'fish', 'powershell' } }
            }
        }
    }
    $candidates | Where-Object { $_ -like "$wordToComplete*" } | ForEach-Object {
        [System.Management.Automation.CompletionResult]::new($_, $_, 'ParameterValue', $_)
    }
}
)script";

// The letters live in a static array because put_words hands out string_views, which need storage
// that outlasts the call. Entry i is FIRST_CHARACTER + i, so the roster's letters must have
// consecutive character codes.
constexpr std::array<char, ROSTER_SIZE> LETTERS = [] {
  std::array<char, ROSTER_SIZE> letters{};
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) letters[i] = static_cast<char>(FIRST_CHARACTER + i);
  return letters;
}();

// The words a placeholder stands for, each handed to `put`, apart by a space or, quoted, by ", ".
template <typename Put>
constexpr void put_words(std::string_view placeholder, Put put) {
  // The prefix is tested apart from the ending below, so "quoted characters" is both quoted and a
  // list of characters. The space is part of the prefix.
  const bool quoted = placeholder.starts_with("quoted ");
  // Shared by all the loops below: the separator goes before each word but the first, so the list
  // has none at its end and exactly one where the letters meet the names.
  bool first = true;
  // Words go out unescaped. Quoted, two words a and b come out as 'a', 'b', so a word with an
  // apostrophe would end its PowerShell string early; unquoted, a word with a space would be read
  // as two by the other shells.
  auto word = [&](std::string_view w) {
    if (!first) put(quoted ? std::string_view(", ") : std::string_view(" "));
    first = false;
    if (quoted) put("'");
    put(w);
    if (quoted) put("'");
  };
  // Whatever does not end in "characters" gets the outcomes, so a new kind of placeholder needs
  // its own branch ahead of the else.
  if (placeholder.ends_with("characters")) {
    // Views of length 1 into LETTERS, with no terminator after the letter. All letters come before
    // all names, so a list has twice ROSTER_SIZE words.
    for (std::size_t i = 0; i < ROSTER_SIZE; ++i) word(std::string_view(&LETTERS[i], 1));
    // The UTF-8 form, since the scripts around the names are UTF-8 too.
    for (std::size_t i = 0; i < ROSTER_SIZE; ++i) word(roster_name(i, Encoding::utf8));
  } else {
    // Wins and losses alternate: WIN_TYPED[0], LOSS_TYPED[0], WIN_TYPED[1] and so on. Both tables
    // need at least OFFERED_OUTCOME_WORDS entries; reading past either would fail the constant
    // evaluation and so the build.
    for (std::size_t i = 0; i < OFFERED_OUTCOME_WORDS; ++i) {
      word(WIN_TYPED[i]);
      word(LOSS_TYPED[i]);
    }
    // The long words close the list, which makes 2 * OFFERED_OUTCOME_WORDS + 2 words in all.
    word(WIN_WORD_LONG.utf8);
    word(LOSS_WORD_LONG.utf8);
  }
}

// The script with its placeholders filled in, piece by piece.
template <typename Put>
constexpr void fill(std::string_view script, Put put) {
  // Each round emits the text before a placeholder, then its words, then drops both from the front
  // of the view; only the local view moves. For `x={{outcomes}};` open is 2 and close 12, so "x="
  // goes out, the placeholder is the 8 bytes from 4, and 14 bytes are dropped, leaving ";" for the
  // final put. Any "{{" counts as an opening, so a script cannot use that pair for its own syntax.
  for (std::size_t open; (open = script.find("{{")) != std::string_view::npos;) {
    // Searched from open, so an earlier "}}" in the shell's own code is not mistaken for the end.
    // Every "{{" must have its "}}" later in the script, as close is used as found.
    const std::size_t close = script.find("}}", open);
    put(script.substr(0, open));
    put_words(script.substr(open + 2, close - open - 2), put);
    script.remove_prefix(close + 2);
  }
  // What follows the last placeholder, or the whole script when it has none.
  put(script);
}

// A dry run of fill that keeps only the lengths. It has to be usable in a constant expression,
// because its result is an array's size, and so must everything that fill and put_words call.
constexpr std::size_t filled_size(std::string_view script) {
  std::size_t size = 0;
  fill(script, [&](std::string_view piece) { size += piece.size(); });
  return size;
}

// The parameter is a reference because a string_view cannot itself be a template argument, while a
// namespace-scope constant can be bound by reference. Each script thus gets its own array, of its
// own length.
template <const std::string_view& SCRIPT>
constexpr auto FILLED = [] {
  std::array<char, filled_size(SCRIPT)> bytes{};
  // Ends equal to the array's size, because both passes go through the same fill. Were they to
  // differ upwards, the write past the end would stop the build rather than corrupt memory.
  std::size_t at = 0;
  fill(SCRIPT, [&](std::string_view piece) {
    for (char c : piece) bytes[at++] = c;
  });
  // No terminating zero is added, so the bytes are to be read with their length and not as a C
  // string.
  return bytes;
}();

// Gives the arrays, whose types differ with their lengths, one common type that completion_script
// can return.
template <const std::string_view& SCRIPT>
constexpr std::string_view filled() {
  return {FILLED<SCRIPT>.data(), FILLED<SCRIPT>.size()};
}

}  // namespace

// The view points into static storage: the caller frees nothing and may keep it. A new shell needs
// its script constant and a case here.
std::string_view completion_script(CompletionShell shell) {
  switch (shell) {
    case CompletionShell::bash:
      return filled<BASH>();
    case CompletionShell::zsh:
      return filled<ZSH>();
    case CompletionShell::fish:
      return filled<FISH>();
    case CompletionShell::powershell:
      return filled<POWERSHELL>();
  }
  // Reached only by a value that is none of the enumerators above, which gets the bash script.
  // Keeping this outside the switch, with no default label, lets a compiler warn when an
  // enumerator has no case.
  return filled<BASH>();
}

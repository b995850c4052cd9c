/*
 * Turns the words of the command line into one filled Command, or into a message with the argument
 * at fault. Two tables drive it: one row per command with the option bits it takes, and one row
 * per spelling of an option. parse_command_line deals with help, a leading --log and --version,
 * then hands the rest to parse_command with the matching row. There options are applied as they
 * are met, while operands wait until the whole line has been walked, and checks between options
 * come last. Failures travel back as a ParsedCommand whose ok is false.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <limits>

#include "base/number.h"
#include "log/notes.h"

#include "base/utf8.h"
#include "words/count_entry.h"
#include "words/texts.h"
#include "words/typed_dates.h"
#include "words/typed_words.h"

namespace {

// The options a command takes, as bits.
enum Option : unsigned {
  // One bit per option lets a row hold its whole set in one unsigned, which parse_command and
  // command_options test with &. A new option needs a bit of its own, a row in OPTIONS and a case
  // in apply_option.
  LOG = 1,
  YES = 2,
  OWN = 4,
  LAST = 8,
  FORMAT = 16,
  OUTPUT = 32,
  COLOUR = 64,
  FROM = 128,
  TO = 256,
  LEAST = 512,
  ALL = 1024,
  PORT = 2048,
  OPEN = 4096,
  FILES = 8192,
  FIX = 16384,
  NEW_TOKEN = 32768,
  LAN = 65536,
  VS = 1u << 17,
  BY = 1u << 18,
  SINCE = 1u << 19,
  UNTIL = 1u << 20,
  TODAY = 1u << 21,
  WEEK = 1u << 22,
  SESSION = 1u << 23,
  GAP = 1u << 24,
  RIVAL = 1u << 25,
  CLEAR = 1u << 26,
};
constexpr unsigned RANGE = FROM | TO;
/// What chooses lines by the facts beside the log.
constexpr unsigned CHOICE = SINCE | UNTIL | TODAY | WEEK | SESSION | GAP | RIVAL;

// What one command accepts. The operand limit must stay within three, the size of the array
// parse_command collects them in.
struct CommandRow {
  std::string_view name;
  CommandKind kind;
  unsigned options;
  std::array<bool, 3> forms;  ///< text, csv, json
  OutputForm default_form;
  std::size_t operands;  ///< words that are not options, at most
  // A row that leaves this out demands exactly `operands` words; note sets it to 0, so that it can
  // be given none and list the notes.
  std::size_t least_operands = operands;
};

constexpr std::array<bool, 3> ALL_FORMS = {true, true, true};
constexpr std::array<bool, 3> DATA_FORMS = {false, true, true};
constexpr std::array<bool, 3> NO_FORMS = {false, false, false};

// The order here is the order command_names gives, and between two equally close names
// closest_command suggests the earlier row.
constexpr std::array<CommandRow, 10> COMMANDS = {{
    {"record", CommandKind::record, LOG | VS, NO_FORMS, OutputForm::text, 3},
    {"undo", CommandKind::undo, LOG | YES, NO_FORMS, OutputForm::text, 0},
    {"report", CommandKind::report, LOG | OWN | LAST | RANGE | CHOICE | LEAST | FORMAT | BY,
     ALL_FORMS, OutputForm::text, 0},
    {"matrix", CommandKind::matrix, LOG | LAST | RANGE | CHOICE | ALL | FORMAT | COLOUR, ALL_FORMS,
     OutputForm::text, 0},
    {"export", CommandKind::export_matches, LOG | RANGE | CHOICE | FORMAT, DATA_FORMS,
     OutputForm::csv, 0},
    {"html", CommandKind::html, LOG | OWN | LAST | RANGE | CHOICE | LEAST | OUTPUT | BY, NO_FORMS,
     OutputForm::text, 0},
    {"completions", CommandKind::completions, 0, NO_FORMS, OutputForm::text, 1},
    {"serve", CommandKind::serve, LOG | PORT | OPEN | FILES | NEW_TOKEN | LAN, NO_FORMS,
     OutputForm::text, 0},
    {"check", CommandKind::check, LOG | FIX, NO_FORMS, OutputForm::text, 0},
    {"note", CommandKind::note, LOG | CLEAR, NO_FORMS, OutputForm::text, 3, 0},
}};

// Built from the table at compile time, so the two cannot drift apart, and kept in static storage,
// so the span command_names returns stays valid.
constexpr std::array<std::string_view, COMMANDS.size()> NAMES = [] {
  std::array<std::string_view, COMMANDS.size()> names;
  for (std::size_t i = 0; i < COMMANDS.size(); ++i) names[i] = COMMANDS[i].name;
  return names;
}();

// One spelling of an option. --lan and --session have takes_value false although they may carry a
// value: parse_command treats those two on their own.
struct OptionName {
  std::string_view name;
  Option option;
  bool takes_value;
};

// Two spellings of one option are two rows with the same bit, as with --yes and -y, so commands
// and apply_option need not tell them apart.
constexpr std::array<OptionName, 29> OPTIONS = {{
    {"--log", LOG, true},      {"--yes", YES, false},      {"-y", YES, false},
    {"--color", COLOUR, true}, {"--own", OWN, true},       {"--last", LAST, true},
    {"--from", FROM, true},    {"--to", TO, true},         {"--min", LEAST, true},
    {"--all", ALL, false},     {"--format", FORMAT, true}, {"--output", OUTPUT, true},
    {"-o", OUTPUT, true},      {"--port", PORT, true},     {"--open", OPEN, false},
    {"--files", FILES, true},  {"--fix", FIX, false},      {"--new-token", NEW_TOKEN, false},
    {"--lan", LAN, false},     {"--since", SINCE, true},   {"--until", UNTIL, true},
    {"--today", TODAY, false}, {"--week", WEEK, false},    {"--session", SESSION, false},
    {"--gap", GAP, true},      {"--rival", RIVAL, true},   {"--vs", VS, true},
    {"--by", BY, true},        {"--clear", CLEAR, false},
}};

// Leaves ok at its default of false. Message and argument are copied into strings, so callers may
// pass text they have just put together.
ParsedCommand failure(std::string_view message, std::string_view argument) {
  ParsedCommand parsed;
  parsed.error = message;
  parsed.argument = argument;
  return parsed;
}

// Edits between two short words, a swap of neighbours counting as one: "recrod" is one from
// "record".
std::size_t edits_between(std::string_view a, std::string_view b) {
  constexpr std::size_t LONGEST = 32;
  // The table needs a row and a column for the empty prefix, so 31 letters are the most that fit.
  // Longer words get 32, far above what closest_command accepts.
  if (a.size() >= LONGEST || b.size() >= LONGEST) return LONGEST;
  // d[i][j] holds the edits that turn the first i letters of a into the first j of b; the answer
  // is the last cell filled.
  std::array<std::array<std::size_t, LONGEST>, LONGEST> d{};
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Capitals are folded in the typed word alone, so b has to be in lower case, as the command
      // names are.
      const std::size_t change = lower(a[i - 1]) == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // With "recrod" against "record", at i = 5 and j = 5 the letters "ro" and "or" cross, so the
      // cell becomes d[3][3] + 1 = 1 and the final "d" adds nothing.
      if (i > 1 && j > 1 && lower(a[i - 1]) == b[j - 2] && lower(a[i - 2]) == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The command a mistyped word most likely meant: two edits at most, and fewer than the word
// has letters, so that "x" suggests nothing.
std::string_view closest_command(std::string_view typed) {
  std::string_view best;
  // Starting at 3 with a strict comparison lets through two edits at most.
  std::size_t fewest = 3;
  for (const CommandRow& row : COMMANDS) {
    const std::size_t edits = edits_between(typed, row.name);
    // "no" is two edits from "note" but has just two letters, so it suggests nothing. An empty
    // word fails here as well.
    if (edits < fewest && edits < typed.size()) {
      fewest = edits;
      best = row.name;
    }
  }
  return best;
}

// Matches the three words exactly, capitals included, and leaves `colour` untouched when it
// returns false.
bool parse_colour(std::string_view typed, ColourChoice& colour) {
  if (typed == "auto") {
    colour = ColourChoice::automatic;
  } else if (typed == "always") {
    colour = ColourChoice::always;
  } else if (typed == "never") {
    colour = ColourChoice::never;
  } else {
    return false;
  }
  return true;
}

bool parse_shell(std::string_view typed, CompletionShell& shell) {
  constexpr std::array<std::string_view, 4> SHELLS = {"bash", "zsh", "fish", "powershell"};
  for (std::size_t i = 0; i < SHELLS.size(); ++i) {
    if (typed == SHELLS[i]) {
      // The position in SHELLS becomes the enum value, so the list must keep the order of
      // CompletionShell.
      shell = static_cast<CompletionShell>(i);
      return true;
    }
  }
  return false;
}

bool parse_form(std::string_view typed, const CommandRow& row, OutputForm& form) {
  // One index serves this list, the row's `forms` and OutputForm, so all three must keep the same
  // order.
  constexpr std::array<std::string_view, 3> NAMES = {"text", "csv", "json"};
  for (std::size_t i = 0; i < NAMES.size(); ++i) {
    // A known form the command does not offer is refused like a misspelt one: "text" fails for
    // export.
    if (typed == NAMES[i] && row.forms[i]) {
      form = static_cast<OutputForm>(i);
      return true;
    }
  }
  return false;
}

// Digits only, counted as the menu counts them.
bool parse_last(std::string_view typed, LogWindow& window) {
  // "a" is turned away before parse_count_entry sees it, since a number is wanted here.
  if (typed.empty() || typed == "a") return false;
  const std::optional<LogWindow> parsed = parse_count_entry(typed);
  if (!parsed) return false;
  // Copies the count alone, so that --from and --to given earlier in the same window survive.
  window.latest = parsed->latest;
  return true;
}

// A line number: digits only, from 1; one beyond the log is as good as its last line.
std::optional<std::int64_t> parse_line_number(std::string_view typed) {
  const std::optional<LogWindow> parsed = typed == "a" ? std::nullopt : parse_count_entry(typed);
  // Lines count from 1, so 0 is refused along with an entry that carries no number.
  if (!parsed || !parsed->latest || *parsed->latest == 0) return std::nullopt;
  return parsed->latest;
}

// Digits only, up to the last port there is.
bool parse_port(std::string_view typed, unsigned short& port) {
  // 0 is let through on purpose: it asks for any free port.
  const ReadNumber read = read_number(typed, 0, std::numeric_limits<unsigned short>::max());
  if (!read) return false;
  port = static_cast<unsigned short>(read.value);
  return true;
}

// Applies one option, typed as `word`, with its value; the message of what was wrong otherwise.
std::optional<ParsedCommand> apply_option(Option option, std::string_view word,
                                          std::string_view value, const CommandRow& row,
                                          Command& command) {
  // Each case writes straight into the command, so when an option is repeated the later value
  // wins: --last 10 --last 20 leaves 20. A returned failure replaces the half-filled command.
  switch (option) {
    case LOG:
      // An empty path names no file; read as a log it would pass for an empty one.
      if (value.empty()) return failure(MISSING_VALUE, "--log");
      // Replaces the path that parse_command put there from a --log before the command, or from
      // the default.
      command.log_path = value;
      break;
    case YES:
      command.yes = true;
      break;
    case FIX:
      command.fix = true;
      break;
    case OWN:
      // The words for all characters are tried first; what is left must be a character, and
      // no_name marks one that was not recognised.
      if (same_letters(value, "l") || same_letters(value, "all")) {
        command.own = Own::all;
      } else if (const Own own = parse_character<Own>(value); own != Own::no_name) {
        command.own = own;
      } else {
        return failure(BAD_SELECTION, value);
      }
      break;
    case LAST:
      if (!parse_last(value, command.window)) return failure(BAD_COUNT, value);
      break;
    case FROM:
    case TO: {
      const std::optional<std::int64_t> line = parse_line_number(value);
      if (!line) return failure(option == FROM ? BAD_FROM : BAD_TO, value);
      (option == FROM ? command.window.from : command.window.to) = line;
      break;
    }
    case LEAST: {
      // A window of its own takes the number, so that --min can share the parsing of --last
      // without changing the lines chosen.
      LogWindow least;
      if (value == "a" || !parse_last(value, least)) return failure(BAD_LEAST, value);
      command.least_matches = *least.latest;
      break;
    }
    case ALL:
      command.all = true;
      break;
    case FORMAT:
      if (!parse_form(value, row, command.form)) return failure(BAD_FORMAT, value);
      break;
    case OUTPUT:
      // `word` is the spelling used, so the message names -o or --output as typed.
      if (value.empty()) return failure(MISSING_VALUE, word);
      command.output_path = value;
      break;
    case COLOUR:
      if (!parse_colour(value, command.colour)) return failure(BAD_COLOUR, value);
      break;
    case PORT:
      if (!parse_port(value, command.port)) return failure(BAD_PORT, value);
      break;
    case OPEN:
      command.open = true;
      break;
    case NEW_TOKEN:
      command.new_token = true;
      break;
    case LAN:
      command.lan = true;
      // Stays empty when --lan came without an address, which leaves the choice to serve.
      command.lan_address = value;
      break;
    case FILES:
      if (value.empty()) return failure(MISSING_VALUE, "--files");
      command.files_dir = value;
      break;
    case VS:
      // A null pointer means the name is acceptable; otherwise it points to the message that says
      // what is wrong with it.
      if (const TextForms* wrong = rival_name_refusal(value)) return failure(*wrong, value);
      command.record_vs = value;
      break;
    case BY:
      if (value != "rival") return failure(BAD_BY, value);
      command.by_rival = true;
      break;
    case CLEAR:
      command.clear = true;
      break;
    case SINCE:
    case UNTIL: {
      const std::optional<CivilDate> date = parse_typed_date(value);
      if (!date) return failure(option == SINCE ? BAD_SINCE : BAD_UNTIL, value);
      (option == SINCE ? command.selection.since : command.selection.until) = date;
      // --today and --week write the same field. Their order does not matter, as
      // conflicting_choices refuses such a mix afterwards.
      command.selection.span = DateSpan::days;
      break;
    }
    case TODAY:
      command.selection.span = DateSpan::today;
      break;
    case WEEK:
      command.selection.span = DateSpan::week;
      break;
    case SESSION: {
      // A bare --session means the last one, the same as --session 1; 0 is refused by the range
      // below.
      std::int64_t nth = 1;
      if (!value.empty()) {
        const ReadNumber read = read_number(value, 1, std::numeric_limits<std::int32_t>::max());
        if (!read) return failure(BAD_SESSION, value);
        nth = read.value;
      }
      command.selection.session = nth;
      break;
    }
    case GAP: {
      const std::optional<std::int64_t> gap = parse_duration(value);
      if (!gap) return failure(BAD_GAP, value);
      command.selection.gap = *gap;
      break;
    }
    case RIVAL:
      // Uses the same test as --vs, but a single message stands for whatever the reason was.
      if (rival_name_refusal(value)) return failure(BAD_RIVAL_NAME, value);
      command.selection.rival = std::string(value);
      break;
  }
  return std::nullopt;
}

// Own (a character, or "-" for whatever own), opponent and text; none for the list.
std::optional<ParsedCommand> note_operands(std::span<const std::string_view> operands,
                                           Command& command) {
  // The count tells the note command what to do: 0 lists, 2 shows or clears one pairing, 3 sets
  // its text.
  command.note_operands = operands.size();
  if (operands.empty()) {
    if (command.clear) return failure(MISSING_NOTE_PAIRING, "--clear");
    return std::nullopt;
  }
  // The row allows from 0 to 3 operands, so a lone one passes the count in parse_command and has
  // to be caught here.
  if (operands.size() == 1) return failure(MISSING_NOTE_PAIRING, operands[0]);
  // A single "-" arrives as an operand because parse_command wants at least one character after
  // the dash before it sees an option.
  command.own = operands[0] == "-" ? Own::all : parse_character<Own>(operands[0]);
  if (command.own == Own::no_name) return failure(BAD_NOTE_OWN, operands[0]);
  command.opponent = parse_character<Opponent>(operands[1]);
  if (command.opponent == Opponent::no_name) return failure(BAD_CHARACTER, operands[1]);
  if (operands.size() == 2) return std::nullopt;
  if (command.clear) return failure(NOTE_AND_CLEAR, operands[2]);
  // The text is brought into its kept form before it is judged, while the message still quotes it
  // as typed.
  command.note_text = note_as_kept(operands[2]);
  if (const TextForms* wrong = note_refusal(command.note_text)) {
    return failure(*wrong, operands[2]);
  }
  return std::nullopt;
}

// The choices that cannot go together, as the first two typed of them: one span of days, and no
// span of days with a session.
std::optional<ParsedCommand> conflicting_choices(std::span<const std::string_view> typed) {
  std::string_view first;
  for (const std::string_view word : typed) {
    // Each word is held against the first one: --since, --until, --today passes the second and
    // fails on the third, with "--since --today" as the argument. --since and --until go together
    // in either order.
    if (!first.empty() && word != first && !(first == "--since" && word == "--until") &&
        !(first == "--until" && word == "--since")) {
      return failure(OPTIONS_CONFLICT, std::string(first) + " " + std::string(word));
    }
    if (first.empty()) first = word;
  }
  return std::nullopt;
}

std::optional<ParsedCommand> apply_operands(std::span<const std::string_view> operands,
                                            Command& command) {
  if (command.kind == CommandKind::completions) {
    // Reading operands[0] relies on parse_command having checked the count against the row, which
    // demands one here and three for record.
    if (!parse_shell(operands[0], command.shell)) return failure(BAD_SHELL, operands[0]);
    return std::nullopt;
  }
  if (command.kind == CommandKind::note) return note_operands(operands, command);
  // The remaining commands have no operands in their rows, so there is nothing left to apply.
  if (command.kind != CommandKind::record) return std::nullopt;
  command.own = parse_character<Own>(operands[0]);
  if (command.own == Own::no_name) return failure(BAD_CHARACTER, operands[0]);
  command.opponent = parse_character<Opponent>(operands[1]);
  if (command.opponent == Opponent::no_name) return failure(BAD_CHARACTER, operands[1]);
  const std::optional<Outcome> outcome = parse_outcome(operands[2]);
  if (!outcome) return failure(BAD_OUTCOME, operands[2]);
  command.outcome = *outcome;
  return std::nullopt;
}

// Walks the words once, then runs the checks that need the whole line: operand count, operands,
// line range, conflicting choices, date order and gap. The first problem found is the one
// reported.
ParsedCommand parse_command(const CommandRow& row, std::span<const std::string_view> args,
                            std::string_view log) {
  ParsedCommand parsed;
  parsed.command.log_path = log;
  parsed.command.kind = row.kind;
  parsed.command.form = row.default_form;
  std::array<std::string_view, 3> operands;
  std::size_t operand_count = 0;
  bool options_ended = false;
  std::vector<std::string_view> spans;  // the options that choose days or a session, as typed
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view word = args[i];
    if (!options_ended && word == "--") {
      // After this, words that look like options are operands, so a note's text may begin with
      // dashes. A second "--" is an operand too.
      options_ended = true;
      continue;
    }
    // Long options, and a dash with one letter for the few that have a short form.
    const bool option_word =
        word.starts_with("--") || (word.size() == 2 && word[0] == '-' && word[1] != '-');
    if (options_ended || !option_word) {
      // Checked before the word is stored, which keeps the index inside the array.
      if (operand_count == row.operands) return failure(EXTRA_ARGUMENT, word);
      operands[operand_count++] = word;
      continue;
    }
    // --name=value as well as --name value.
    std::optional<std::string_view> inline_value;
    // Cut at the first "=", so a value may itself contain one: --log=a=b.txt names a=b.txt. A
    // short option does not take this form: "-o=x" is too long to count as an option and becomes
    // an operand.
    if (const std::size_t equals = word.find('='); equals != std::string_view::npos) {
      inline_value = word.substr(equals + 1);
      word = word.substr(0, equals);
    }
    const OptionName* found = nullptr;
    for (const OptionName& o : OPTIONS) {
      // An option that exists but is not in this command's row counts as unknown, as --port does
      // for report.
      if (o.name == word && (row.options & o.option)) found = &o;
    }
    // --lan may name its address: the next word, unless it is an option (serve takes no
    // operands, so nothing else could be meant). --session may name the Nth from the last: the
    // next word, where it is a number.
    const bool optional_value = found && (found->option == LAN || found->option == SESSION);
    if (!found || (inline_value && !found->takes_value && !optional_value)) {
      return failure(UNKNOWN_OPTION, args[i]);
    }
    std::string_view value;
    if (optional_value) {
      if (inline_value) {
        // A bare --lan or --session is fine, but one ending in "=" promised a value and gave none.
        if (inline_value->empty()) return failure(MISSING_VALUE, word);
        value = *inline_value;
      } else if (i + 1 < args.size() && found->option == LAN && !args[i + 1].starts_with("-")) {
        value = args[++i];
      } else if (i + 1 < args.size() && found->option == SESSION && !args[i + 1].empty() &&
                 std::all_of(args[i + 1].begin(), args[i + 1].end(),
                             [](char c) { return c >= '0' && c <= '9'; })) {
        // Moving i on consumes the number, so the loop does not meet it again as an operand. In
        // "--session 2x" the next word is not all digits, stays where it is and is then refused as
        // an extra argument.
        value = args[++i];
      }
    } else if (found->takes_value) {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        // The next word is taken whatever it looks like, so a value may begin with a dash.
        value = args[++i];
      } else {
        return failure(MISSING_VALUE, word);
      }
    }
    // Names are kept once each, in the order typed, for conflicting_choices to compare and quote.
    if (found->option & (SINCE | UNTIL | TODAY | WEEK | SESSION)) {
      if (std::find(spans.begin(), spans.end(), found->name) == spans.end()) {
        spans.push_back(found->name);
      }
    }
    if (auto wrong = apply_option(found->option, word, value, row, parsed.command)) {
      return *wrong;
    }
  }
  if (operand_count < row.least_operands) {
    // Only record and completions have a least count above 0, so whatever is not record here lacks
    // its shell.
    return failure(row.kind == CommandKind::record ? MISSING_RECORD_ARGUMENTS : MISSING_SHELL, "");
  }
  // Runs after all options are applied, so note_operands knows of --clear even when it was typed
  // last.
  if (auto wrong = apply_operands({operands.data(), operand_count}, parsed.command)) {
    return *wrong;
  }
  const LogWindow& window = parsed.command.window;
  // Waits until here because --to may come before --from. Equal numbers choose a single line;
  // --from 9 --to 4 fails with "9 > 4".
  if (window.from && window.to && *window.from > *window.to) {
    return failure(BAD_RANGE, std::to_string(*window.from) + " > " + std::to_string(*window.to));
  }
  if (auto wrong = conflicting_choices(spans)) return *wrong;
  const Selection& selection = parsed.command.selection;
  // Dates are compared as day numbers, and the same day on both sides is accepted as a span of one
  // day.
  if (selection.since && selection.until &&
      days_from_civil(*selection.since) > days_from_civil(*selection.until)) {
    return failure(BAD_DATE_RANGE,
                   date_text(*selection.since) + " > " + date_text(*selection.until));
  }
  if (selection.gap != DEFAULT_SESSION_GAP && !selection.session) {
    return failure(GAP_WITHOUT_SESSION, "--gap");
  }
  parsed.ok = true;
  return parsed;
}

bool asks_for_help(std::string_view word) { return word == "--help" || word == "-h"; }

}  // namespace

std::span<const std::string_view> command_names() { return NAMES; }

// Follows the order of OPTIONS and includes both spellings where there are two.
std::vector<std::string_view> command_options(std::string_view command) {
  std::vector<std::string_view> names;
  for (const CommandRow& row : COMMANDS) {
    if (row.name != command) continue;
    for (const OptionName& o : OPTIONS) {
      if (row.options & o.option) names.push_back(o.name);
    }
  }
  return names;
}

ParsedCommand parse_command_line(std::span<const std::string_view> args,
                                 std::string_view default_log) {
  ParsedCommand parsed;
  // The kind is help by default, so returning this object unchanged is how help is asked for.
  parsed.ok = true;
  // Help wherever it is asked for, so that a half-typed command line still gets it.
  for (std::string_view word : args) {
    // What follows "--" is plain text, so a note may read "-h" there. Before it, the word brings
    // up help even where it stands as another option's value.
    if (word == "--") break;
    if (asks_for_help(word)) return parsed;
  }
  // --log before any command names the log for it, or for the menus when nothing follows.
  std::string_view log = default_log;
  // Repeats are allowed and the last one counts. A --log after the command's name is read by
  // parse_command instead and overrides this one.
  while (!args.empty() && (args[0] == "--log" || args[0].starts_with("--log="))) {
    if (args[0] == "--log") {
      if (args.size() < 2) return failure(MISSING_VALUE, "--log");
      log = args[1];
      args = args.subspan(2);
    } else {
      // Skips the six characters of "--log=".
      log = args[0].substr(6);
      args = args.subspan(1);
    }
    // Covers both spellings, so an empty path is refused before it could reach the menus or a
    // command.
    if (log.empty()) return failure(MISSING_VALUE, "--log");
  }
  if (args.empty()) {
    parsed.command.kind = CommandKind::menus;
    parsed.command.log_path = log;
    return parsed;
  }
  if (args[0] == "--version") {
    // Nothing may follow --version, not even an option.
    if (args.size() > 1) return failure(EXTRA_ARGUMENT, args[1]);
    parsed.command.kind = CommandKind::version;
    return parsed;
  }
  for (const CommandRow& row : COMMANDS) {
    // The name must match exactly; the row's parser gets the words after it and the log chosen so
    // far.
    if (args[0] == row.name) return parse_command(row, args.subspan(1), log);
  }
  // A word with a dash is reported as an option, without a suggestion, since closest_command knows
  // just command names.
  if (args[0].starts_with("-")) return failure(UNKNOWN_OPTION, args[0]);
  ParsedCommand unknown = failure(UNKNOWN_COMMAND, args[0]);
  // The view points into the static table, so it stays valid after the arguments are gone.
  unknown.suggestion = closest_command(args[0]);
  return unknown;
}

#include "app/command_line.h"

#include <array>

#include "app/texts.h"
#include "app/win_rate_dialog.h"

namespace {

// The options a command takes, as bits.
enum Option : unsigned { LOG = 1, YES = 2, OWN = 4, LAST = 8, FORMAT = 16, OUTPUT = 32 };

struct CommandRow {
  std::string_view name;
  CommandKind kind;
  unsigned options;
  std::array<bool, 3> forms;  ///< text, csv, json
  OutputForm default_form;
  std::size_t operands;  ///< words that are not options
};

constexpr std::array<bool, 3> ALL_FORMS = {true, true, true};
constexpr std::array<bool, 3> DATA_FORMS = {false, true, true};
constexpr std::array<bool, 3> NO_FORMS = {false, false, false};

constexpr std::array<CommandRow, 6> COMMANDS = {{
    {"record", CommandKind::record, LOG, NO_FORMS, OutputForm::text, 3},
    {"undo", CommandKind::undo, LOG | YES, NO_FORMS, OutputForm::text, 0},
    {"report", CommandKind::report, LOG | OWN | LAST | FORMAT, ALL_FORMS, OutputForm::text, 0},
    {"matrix", CommandKind::matrix, LOG | LAST | FORMAT, ALL_FORMS, OutputForm::text, 0},
    {"export", CommandKind::export_matches, LOG | FORMAT, DATA_FORMS, OutputForm::csv, 0},
    {"html", CommandKind::html, LOG | OWN | LAST | OUTPUT, NO_FORMS, OutputForm::text, 0},
}};

struct OptionName {
  std::string_view name;
  Option option;
  bool takes_value;
};

constexpr std::array<OptionName, 7> OPTIONS = {{
    {"--log", LOG, true},
    {"--yes", YES, false},
    {"--own", OWN, true},
    {"--last", LAST, true},
    {"--format", FORMAT, true},
    {"--output", OUTPUT, true},
    {"-o", OUTPUT, true},
}};

ParsedCommand failure(std::string_view message, std::string_view argument) {
  ParsedCommand parsed;
  parsed.error = message;
  parsed.error += argument;
  return parsed;
}

bool parse_form(std::string_view typed, const CommandRow& row, OutputForm& form) {
  constexpr std::array<std::string_view, 3> NAMES = {"text", "csv", "json"};
  for (std::size_t i = 0; i < NAMES.size(); ++i) {
    if (typed == NAMES[i] && row.forms[i]) {
      form = static_cast<OutputForm>(i);
      return true;
    }
  }
  return false;
}

// Digits only, counted as the menu counts them.
bool parse_last(std::string_view typed, LogWindow& window) {
  if (typed.empty() || typed == "a") return false;
  const std::optional<LogWindow> parsed = parse_count_entry(typed);
  if (!parsed) return false;
  window = *parsed;
  return true;
}

// Applies one option with its value; the message of what was wrong otherwise.
std::optional<ParsedCommand> apply_option(Option option, std::string_view value,
                                          const CommandRow& row, Command& command) {
  switch (option) {
    case LOG:
      // An empty path names no file; read as a log it would pass for an empty one.
      if (value.empty()) return failure(MISSING_VALUE, "--log");
      command.log_path = value;
      break;
    case YES:
      command.yes = true;
      break;
    case OWN:
      if (value == "l" || value == "all") {
        command.own = ALL_CHARACTERS;
      } else if (const CharacterCode own = parse_character(value); own != NO_NAME) {
        command.own = own;
      } else {
        return failure(BAD_SELECTION, value);
      }
      break;
    case LAST:
      if (!parse_last(value, command.window)) return failure(BAD_COUNT, value);
      break;
    case FORMAT:
      if (!parse_form(value, row, command.form)) return failure(BAD_FORMAT, value);
      break;
    case OUTPUT:
      if (value.empty()) return failure(MISSING_VALUE, "-o");
      command.output_path = value;
      break;
  }
  return std::nullopt;
}

std::optional<ParsedCommand> apply_operands(std::span<const std::string_view> operands,
                                            Command& command) {
  if (command.kind != CommandKind::record) return std::nullopt;
  command.own = parse_character(operands[0]);
  if (command.own == NO_NAME) return failure(BAD_CHARACTER, operands[0]);
  command.opponent = parse_character(operands[1]);
  if (command.opponent == NO_NAME) return failure(BAD_CHARACTER, operands[1]);
  if (operands[2] == "win") {
    command.outcome = WIN_CODE;
  } else if (operands[2] == "loss") {
    command.outcome = LOSS_CODE;
  } else {
    return failure(BAD_OUTCOME, operands[2]);
  }
  return std::nullopt;
}

ParsedCommand parse_command(const CommandRow& row, std::span<const std::string_view> args) {
  ParsedCommand parsed;
  parsed.command.kind = row.kind;
  parsed.command.form = row.default_form;
  std::array<std::string_view, 3> operands;
  std::size_t operand_count = 0;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view word = args[i];
    if (!options_ended && word == "--") {
      options_ended = true;
      continue;
    }
    // Long options, and a dash with one letter for the few that have a short form.
    const bool option_word =
        word.starts_with("--") || (word.size() == 2 && word[0] == '-' && word[1] != '-');
    if (options_ended || !option_word) {
      if (operand_count == row.operands) return failure(EXTRA_ARGUMENT, word);
      operands[operand_count++] = word;
      continue;
    }
    // --name=value as well as --name value.
    std::optional<std::string_view> inline_value;
    if (const std::size_t equals = word.find('='); equals != std::string_view::npos) {
      inline_value = word.substr(equals + 1);
      word = word.substr(0, equals);
    }
    const OptionName* found = nullptr;
    for (const OptionName& o : OPTIONS) {
      if (o.name == word && (row.options & o.option)) found = &o;
    }
    if (!found || (inline_value && !found->takes_value)) return failure(UNKNOWN_OPTION, args[i]);
    std::string_view value;
    if (found->takes_value) {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return failure(MISSING_VALUE, word);
      }
    }
    if (auto wrong = apply_option(found->option, value, row, parsed.command)) return *wrong;
  }
  if (operand_count < row.operands) return failure(MISSING_ARGUMENTS, row.name);
  if (auto wrong = apply_operands({operands.data(), operand_count}, parsed.command)) {
    return *wrong;
  }
  parsed.ok = true;
  return parsed;
}

bool asks_for_help(std::string_view word) { return word == "--help" || word == "-h"; }

}  // namespace

CharacterCode parse_character(std::string_view typed) {
  if (typed.size() == 1 && is_character(typed[0])) return typed[0];
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    if (typed == ROSTER_NAMES_UTF8[i] || typed == ROSTER_NAMES[i]) {
      return static_cast<CharacterCode>(FIRST_CHARACTER + i);
    }
  }
  return NO_NAME;
}

ParsedCommand parse_command_line(std::span<const std::string_view> args) {
  ParsedCommand parsed;
  parsed.ok = true;
  // Help wherever it is asked for, so that a half-typed command line still gets it.
  for (std::string_view word : args) {
    if (word == "--") break;
    if (asks_for_help(word)) return parsed;
  }
  if (args[0] == "--version") {
    if (args.size() > 1) return failure(EXTRA_ARGUMENT, args[1]);
    parsed.command.kind = CommandKind::version;
    return parsed;
  }
  for (const CommandRow& row : COMMANDS) {
    if (args[0] == row.name) return parse_command(row, args.subspan(1));
  }
  return failure(args[0].starts_with("-") ? UNKNOWN_OPTION : UNKNOWN_COMMAND, args[0]);
}

#include "app/completions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>

#include "tests/scratch.h"

namespace {

// What a shell prints for `script`, one word a line, as a set.
std::set<std::string> words_printed(const std::string& script) {
  std::set<std::string> words;
  FILE* out = popen(script.c_str(), "r");
  if (!out) return words;
  std::string text;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;) {
    text.append(buffer, got);
  }
  pclose(out);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) words.insert(line.substr(0, line.find('\t')));
  }
  return words;
}

std::set<std::string> expected_options(std::string_view command,
                                       std::initializer_list<std::string> help) {
  std::set<std::string> words(help);
  for (std::string_view option : command_options(command)) words.emplace(option);
  return words;
}

bool shell_installed(const std::string& shell) {
  return std::system(("command -v " + shell + " >/dev/null 2>&1").c_str()) == 0;
}

// A dash after each command offers every option the parser takes for it, and no other: an
// option added to the parser and not to a script fails here.
TEST(Completions, BashOffersEveryOptionOfEachCommand) {
  const Scratch dir;
  const std::filesystem::path script = dir.path() / "matchup.bash";
  write_file(script, completion_script(CompletionShell::bash));
  const auto complete = [&](const std::string& words) {
    return words_printed("bash -c 'source \"" + script.string() + "\"; COMP_WORDS=(" + words +
                         "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _matchup; printf \"%s\\n\" "
                         "\"${COMPREPLY[@]}\"'");
  };
  std::set<std::string> commands = {"--help", "--log", "--version"};
  for (std::string_view name : command_names()) commands.emplace(name);
  EXPECT_EQ(complete("matchup \"\""), commands);
  for (std::string_view name : command_names()) {
    if (name == "completions") continue;  // takes a shell, no option
    EXPECT_EQ(complete("matchup " + std::string(name) + " -"), expected_options(name, {"--help"}))
        << name;
  }
}

TEST(Completions, FishOffersEveryOptionOfEachCommand) {
  if (!shell_installed("fish")) GTEST_SKIP() << "fish is not installed";
  const Scratch dir;
  const std::filesystem::path script = dir.path() / "matchup.fish";
  write_file(script, completion_script(CompletionShell::fish));
  for (std::string_view name : command_names()) {
    if (name == "completions") continue;
    const std::set<std::string> offered =
        words_printed("fish --no-config -c \"source '" + script.string() +
                      "'; complete -C 'matchup " + std::string(name) + " -'\"");
    EXPECT_EQ(offered, expected_options(name, {"-h", "--help"})) << name;
  }
}

// fish adds every `complete` line it reads, so a line written twice offers its option twice over
// (and a change to one copy leaves the other as it was).
TEST(Completions, FishStatesEachCompletionOnce) {
  std::istringstream script{std::string(completion_script(CompletionShell::fish))};
  std::set<std::string> seen;
  for (std::string line; std::getline(script, line);) {
    if (line.starts_with("complete ")) {
      EXPECT_TRUE(seen.insert(line).second) << line;
    }
  }
  EXPECT_FALSE(seen.empty());
}

// zsh and PowerShell are not driven here: each names every command and every option.
TEST(Completions, EveryScriptNamesEveryCommandAndOption) {
  for (const CompletionShell shell : {CompletionShell::bash, CompletionShell::zsh,
                                      CompletionShell::fish, CompletionShell::powershell}) {
    const std::string_view script = completion_script(shell);
    for (std::string_view name : command_names()) {
      EXPECT_NE(script.find(name), std::string_view::npos) << name;
      for (std::string_view option : command_options(name)) {
        // fish names an option without its dashes, after -l or -s.
        const std::string_view bare = option.substr(option.find_first_not_of('-'));
        EXPECT_NE(script.find(shell == CompletionShell::fish ? bare : option),
                  std::string_view::npos)
            << name << " " << option << " in script " << static_cast<int>(shell);
      }
    }
  }
}

}  // namespace

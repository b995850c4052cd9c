/*
 * Turns the live figures into five short texts and puts each in its own file. text_files does the
 * wording and touches no disk; write_text_files takes its result, finds each path with
 * text_file_path and hands the text to replace_file. text_file_on_log makes the same comparison
 * with the log over the same paths, but writes nothing. No state is kept between calls, so every
 * write words all five files afresh from what the caller passes.
 */
#include "serve/text_files.h"

#include "forms/percentage.h"
#include "log/file.h"
#include "words/report_words.h"
#include "words/texts.h"

namespace {

// What a file says when there is nothing to say yet: never empty, so a reader cannot take an
// empty file for one caught half written.
constexpr std::string_view NOTHING_YET = "-";

// The check comes first because roster_index's result is cast to an unsigned index; a code that
// fails it shows as "?".
std::string name_of(CharacterCode auto code) {
  if (!is_character(code)) return "?";
  return std::string(roster_name(static_cast<std::size_t>(roster_index(code)), Encoding::utf8));
}

// A tally of 0 and 0 still prints both zero counts, with "-" where the rate would stand.
std::string counts(const Tally& tally) {
  std::string text = std::to_string(tally.wins) + std::string(WIN.utf8) + " " +
                     std::to_string(tally.losses) + std::string(TEXT_LOSSES.utf8) + " ";
  text +=
      tally.matches() > 0 ? format_percentage(tally.wins, tally.losses) + "%" : std::string("-");
  return text;
}

}  // namespace

std::array<TextFile, 5> text_files(const LiveFigures& live, const Tally& session,
                                   const std::optional<LineFields>& pending) {
  const std::optional<ReportFigures> total =
      live_report(live, Own::all, {LiveSpan::whole, 0}, pending);
  std::optional<LineFields> last = live.last_match;
  // An unfinished last line is newer than live.last_match, so it wins when it is a match;
  // otherwise the earlier match stays.
  if (pending && is_match(*pending)) last = pending;
  std::string last_text(NOTHING_YET);
  std::string versus_text(NOTHING_YET);
  if (last) {
    last_text =
        name_of(last->own) + " vs " + name_of(last->opponent) + " " +
        std::string(last->outcome == Outcome::win ? WIN_WORD_LONG.utf8 : LOSS_WORD_LONG.utf8);
    // The figures are selected by own character, so without a known one versus.txt keeps "-" while
    // last_match.txt still names the match, with "?".
    if (is_character(last->own)) {
      const std::optional<ReportFigures> own =
          live_report(live, last->own, {LiveSpan::whole, 0}, pending);
      versus_text =
          name_of(last->own) + " vs " + name_of(last->opponent) + "  " +
          counts(own->against[static_cast<std::size_t>(roster_index(last->opponent))].tally);
    }
  }
  std::string streak_text(NOTHING_YET);
  if (total->runs.current.length > 0) {
    streak_text = std::to_string(total->runs.current.length) +
                  std::string(total->runs.current_won ? TEXT_WIN_RUN.utf8 : TEXT_LOSS_RUN.utf8);
  }
  // Paired with TEXT_FILE_NAMES by index below, so the order here must be that of the names, not
  // the order the texts were built in.
  const std::array<std::string, 5> texts = {counts(session), counts(total->total), last_text,
                                            streak_text, versus_text};
  std::array<TextFile, 5> files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i] = {std::string(TEXT_FILE_NAMES[i]), texts[i]};
  }
  return files;
}

// Joined as bytes: the folder is UTF-8, which a path object would take for the ANSI code page
// on Windows. Windows takes '/' as its own separator.
std::string text_file_path(const std::string& dir, std::string_view name) {
  // Both "out" and "out/" give "out/total.txt".
  const bool separated = !dir.empty() && (dir.back() == '/' || dir.back() == '\\');
  return dir + (separated ? "" : "/") + std::string(name);
}

std::optional<std::string> text_file_on_log(const std::string& dir, const std::string& log_path) {
  for (std::string_view name : TEXT_FILE_NAMES) {
    const std::string path = text_file_path(dir, name);
    if (same_file(path.c_str(), log_path.c_str())) return path;
  }
  return std::nullopt;
}

TextFilesWritten write_text_files(const std::string& dir, const std::string& log_path,
                                  const LiveFigures& live, const Tally& session,
                                  const std::optional<LineFields>& pending) {
  TextFilesWritten first;
  // Keeps the first fault only: if session.txt and total.txt both fail, session.txt is the one
  // told.
  const auto failed = [&first](TextFilesFault fault, LogStatus status, const std::string& path) {
    if (first.fault == TextFilesFault::none) first = {fault, status, path};
  };
  for (const TextFile& file : text_files(live, session, pending)) {
    const std::string path = text_file_path(dir, file.name);
    // Asked at every write: the log may have been moved or linked under the name since.
    if (same_file(path.c_str(), log_path.c_str())) {
      // LOG_OK because no system call failed; skipping the replace is what keeps the log's
      // matches.
      failed(TextFilesFault::on_log, LOG_OK, path);
      continue;
    }
    const LogStatus written = replace_file(path.c_str(), ReplaceRule::regular_only, file.text);
    // Tested before the general failure, which would otherwise report a refusal as not_written.
    if (written.failure == LogFailure::refused) {
      failed(TextFilesFault::not_regular, written, path);
    } else if (!written) {
      failed(TextFilesFault::not_written, written, path);
    }
  }
  return first;
}

#include "serve/text_files.h"

#include <cstdio>
#include <filesystem>

#include "forms/percentage.h"
#include "words/report_words.h"

namespace {

// What a file says when there is nothing to say yet: never empty, so a reader cannot take an
// empty file for one caught half written.
constexpr std::string_view NOTHING_YET = "-";

std::string name_of(CharacterCode code) {
  if (!is_character(code)) return "?";
  return std::string(roster_name(static_cast<std::size_t>(roster_index(code)), Encoding::utf8));
}

std::string counts(const Tally& tally) {
  std::string text = std::to_string(tally.wins) + std::string(REPORT_WINS.utf8) + " " +
                     std::to_string(tally.losses) + std::string(REPORT_LOSSES.utf8);
  text += tally.matches() > 0 ? format_percentage(tally.wins, tally.losses) + "%" : std::string("-");
  return text;
}

// Written beside the file it replaces, so that the rename stays on one file system.
bool replace_file(const std::filesystem::path& path, std::string_view text) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  std::FILE* out = std::fopen(temporary.string().c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const bool closed = std::fclose(out) == 0;
  std::error_code error;
  if (!written || !closed) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

}  // namespace

std::array<TextFile, 5> text_files(const FollowedLog& log) {
  const std::optional<ReportFigures> session =
      live_report(log.live, ALL_CHARACTERS, {LiveSpan::session, 0}, log.pending);
  const std::optional<ReportFigures> total =
      live_report(log.live, ALL_CHARACTERS, {LiveSpan::whole, 0}, log.pending);
  std::optional<LineFields> last = log.live.last_match;
  if (log.pending && is_match(*log.pending)) last = log.pending;
  std::string last_text(NOTHING_YET);
  std::string versus_text(NOTHING_YET);
  if (last) {
    last_text = name_of(last->own) + " vs " + name_of(last->opponent) + " " +
                (last->outcome == WIN_CODE ? "勝ち" : "負け");
    if (is_character(last->own)) {
      const std::optional<ReportFigures> own =
          live_report(log.live, last->own, {LiveSpan::whole, 0}, log.pending);
      versus_text = name_of(last->own) + " vs " + name_of(last->opponent) + "  " +
                    counts(own->against[static_cast<std::size_t>(roster_index(last->opponent))].tally);
    }
  }
  std::string streak_text(NOTHING_YET);
  if (total->runs.current.length > 0) {
    streak_text = std::to_string(total->runs.current.length) +
                  std::string(total->runs.current_won ? TEXT_WIN_RUN.utf8 : TEXT_LOSS_RUN.utf8);
  }
  const std::array<std::string, 5> texts = {counts(session->total), counts(total->total),
                                            last_text, streak_text, versus_text};
  std::array<TextFile, 5> files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i] = {std::string(TEXT_FILE_NAMES[i]), texts[i]};
  }
  return files;
}

bool text_file_is_log(const std::string& dir, const std::string& log_path) {
  std::error_code error;
  const std::filesystem::path log = std::filesystem::weakly_canonical(log_path, error);
  if (error) return true;
  FileIdentity log_identity;
  const bool log_exists = path_identity(log_path.c_str(), log_identity);
  for (std::string_view name : TEXT_FILE_NAMES) {
    const std::filesystem::path path = std::filesystem::path(dir) / name;
    for (const std::filesystem::path& candidate : {path, std::filesystem::path(path.string() + ".tmp")}) {
      if (std::filesystem::weakly_canonical(candidate, error) == log || error) return true;
      FileIdentity identity;
      if (log_exists && path_identity(candidate.string().c_str(), identity) &&
          identity == log_identity) {
        return true;
      }
    }
  }
  return false;
}

bool write_text_files(const std::string& dir, const FollowedLog& log) {
  bool all = true;
  for (const TextFile& file : text_files(log)) {
    all = replace_file(std::filesystem::path(dir) / file.name, file.text) && all;
  }
  return all;
}

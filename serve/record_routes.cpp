#include "serve/record_routes.h"

#include <cstdint>
#include <optional>
#include <string>

#include "base/shift_jis.h"
#include "forms/report_json.h"
#include "log/record_match.h"
#include "log/score_line.h"
#include "log/undo.h"
#include "serve/request_body.h"
#include "serve/serve_texts.h"
#include "words/texts.h"
#include "words/typed_words.h"

namespace {

// The stored line as a browser shows it: UTF-8, without its line end.
std::string shown_line(std::string_view line) {
  return std::string(without_line_end(utf8_from_shift_jis(line)));
}

std::string line_json(std::string_view line) {
  std::string out = "{\"line\": ";
  append_json_string(out, shown_line(line));
  return out;
}

// Why the log's last line cannot be taken back, in the command line's words.
Response refused_last(const LogResult<LastLine>& found) {
  if (!found) return refusal(500, utf8_line(READ_FAILED), found.status);
  switch (*found) {
    case LastLine::empty:
      return refusal(409, utf8_line(UNDO_EMPTY));
    case LastLine::not_a_match:
      return refusal(409, utf8_line(UNDO_NOT_MATCH));
    case LastLine::hidden:
      return refusal(409, utf8_line(UNDO_HIDDEN));
    case LastLine::match:
      break;
  }
  return refusal(500, utf8_line(READ_FAILED), found.status);
}

// Whether the match's date went into the facts file: a match stored is a success whatever
// became of its date, or the app would offer to record it again; the loss is said beside it.
void append_date_kept(std::string& body, const LogStatus& facts) {
  body += ", \"date_kept\": ";
  body += facts ? "true" : "false";
  if (facts) return;
  body += ", \"date_error\": ";
  append_json_string(body, utf8_line(DATE_NOT_KEPT));
  if (const std::string reason = system_reason(facts.system_error); !reason.empty()) {
    body += ", \"date_reason\": ";
    append_json_string(body, reason);
  }
}

// As `matchup record` records: its own opening of the log, its lock, count and sync.
Response record_now(const std::string& log_path, Own own, Opponent opponent, Outcome outcome,
                    const std::string& rival, const LockWait& wait) {
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, log_path, true); !opened) {
    return open_refused(file, opened);
  }
  const RecordedMatch match = record_match(file, own, opponent, outcome, wait, rival);
  close_score_file(file);
  if (match.status.failure == LogFailure::busy) return lock_busy();
  if (!match.status) return refusal(500, utf8_line(WRITE_FAILED), match.status);
  // The number leads the line, right-aligned.
  const std::int64_t number = padded_number(
      std::string_view(match.line).substr(0, match.line.find_first_not_of(" 0123456789")));
  std::string body = line_json(match.line) + ", \"number\": " + std::to_string(number);
  append_date_kept(body, match.facts);
  Response response = json_response(body + "}");
  response.changed = true;
  return response;
}

// The line is found and compared without the lock, as the command line does while it asks;
// the removal checks under the lock that it is still the last one.
Response undo_now(const std::string& log_path, const std::string& line, const LockWait& wait) {
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, log_path, false); !opened) {
    return open_refused(file, opened);
  }
  LastMatch match;
  const LogResult<LastLine> found = last_match(file, match);
  if (!found || *found != LastLine::match) return refused_last(found);
  // The player confirmed the line the app showed; a match recorded since is not the one.
  if (shown_line(match.line) != line) return refusal(409, utf8_line(UNDO_CHANGED));
  const LogResult<Removal> removal = remove_last_match(file, match, wait);
  const LogStatus& why = removal.status;
  switch (*removal) {
    case Removal::removed: {
      if (!why) return refusal(500, utf8_line(UNDO_UNSURE), why);
      Response response = json_response(line_json(match.line) + "}");
      response.changed = true;
      return response;
    }
    case Removal::changed:
      return refusal(409, utf8_line(UNDO_CHANGED));
    case Removal::missing:
      return refusal(409, utf8_line(UNDO_LOG_GONE));
    case Removal::read_only:
      return refusal(409, utf8_line(UNDO_READ_ONLY), why);
    case Removal::kept:
      switch (why.failure) {
        case LogFailure::busy:
          return lock_busy();
        case LogFailure::read:
          return refusal(500, utf8_line(READ_FAILED), why);
        case LogFailure::sync:
          return refusal(500, utf8_line(UNDO_NOT_DURABLE), why);
        default:
          break;
      }
      break;
  }
  return refusal(500, utf8_line(UNDO_NOT_CUT), why);
}

}  // namespace

Response last_route(ServeState& state, const Request&) {
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, state.log_path, false); !opened) {
    return open_refused(file, opened);
  }
  LastMatch match;
  const LogResult<LastLine> found = last_match(file, match);
  if (!found || *found != LastLine::match) return refused_last(found);
  return json_response(line_json(match.line) + "}");
}

Response record_route(ServeState& state, const Request& request) {
  const std::optional<BodyFields> body = parse_body(request.body);
  if (!body || !body->own || !body->opponent || !body->outcome) {
    return refusal(400, BAD_BODY);
  }
  const Own own = parse_character<Own>(*body->own);
  if (own == Own::no_name) return refusal(400, std::string(BAD_CHARACTER.utf8) + *body->own);
  const Opponent opponent = parse_character<Opponent>(*body->opponent);
  if (opponent == Opponent::no_name)
    return refusal(400, std::string(BAD_CHARACTER.utf8) + *body->opponent);
  const std::optional<Outcome> outcome = parse_outcome(*body->outcome);
  if (!outcome) return refusal(400, std::string(BAD_OUTCOME.utf8) + *body->outcome);
  // No name, or an empty one, is a match against no one in particular, as without --vs.
  const std::string rival = body->vs.value_or("");
  if (const TextForms* wrong = rival.empty() ? nullptr : rival_name_refusal(rival)) {
    return refusal(400, std::string(wrong->utf8) + rival);
  }
  return deferred(
      [log_path = state.log_path, own, opponent, outcome = *outcome, rival](const LockWait& wait) {
        return record_now(log_path, own, opponent, outcome, rival, wait);
      });
}

Response undo_route(ServeState& state, const Request& request) {
  const std::optional<BodyFields> body = parse_body(request.body);
  if (!body) return refusal(400, BAD_BODY);
  if (!body->line) return refusal(400, UNDO_NO_LINE);
  return deferred([log_path = state.log_path, line = *body->line](const LockWait& wait) {
    return undo_now(log_path, line, wait);
  });
}

#include "serve/session_routes.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <thread>

#include "forms/report_json.h"
#include "log/facts.h"
#include "log/file.h"
#include "serve/exchange.h"
#include "serve/request_body.h"
#include "serve/serve_texts.h"
#include "words/texts.h"

namespace {

Response mark_answer(std::string_view time) {
  Response response;
  response.body = "{\"mark\": ";
  append_json_string(response.body, time);
  response.body += "}";
  response.changed = true;
  return response;
}

// The instant of the facts file's last record, from its last few lines; none when there is none.
std::optional<std::int64_t> last_record_at(const std::string& log_path) {
  FileHandle handle;
  const LogResult<FileAccess> access =
      file_open_beside(facts_path(log_path).c_str(), false, handle);
  if (!access || access.value == FileAccess::missing) return std::nullopt;
  std::optional<std::int64_t> at;
  const LogResult<std::int64_t> size = file_size(handle);
  if (size) {
    std::string tail(static_cast<std::size_t>(std::min<std::int64_t>(size.value, 4096)), '\0');
    const LogResult<std::int64_t> read = file_read_at(handle, size.value - std::ssize(tail), tail);
    // The first line of the tail may be cut: only whole lines are records.
    const std::size_t first = size.value > std::ssize(tail) ? tail.find('\n') + 1 : 0;
    if (read && read.value == std::ssize(tail) && first <= tail.size()) {
      const FactsRead facts = parse_facts(std::string_view(tail).substr(first));
      if (!facts.records.empty()) {
        if (const auto time = parse_fact_time(facts.records.back().time)) at = time->at;
      }
    }
  }
  file_close(handle);
  return at;
}

// Times are kept to the second, and a mark splits before the first match recorded later than
// it: marked a second before the press, a match recorded within the press's own second is the
// new session's; and where the last match was recorded within that second too, the mark waits
// for the next one, so that it stays the old session's.
std::time_t mark_time(const std::string& log_path) {
  std::time_t now = std::time(nullptr);
  if (const std::optional<std::int64_t> last = last_record_at(log_path)) {
    for (int waited = 0; now <= *last && waited < 20; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      now = std::time(nullptr);
    }
  }
  return now - 1;
}

// The log is opened as a record opens it: a session marked before the first match ever makes
// the log, empty, for the mark's lock.
Response mark_now(const std::string& log_path, const LockWait& wait) {
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, log_path, true); !opened) {
    return refusal(500, OPEN_FAILED.utf8.substr(0, OPEN_FAILED.utf8.size() - 1), opened);
  }
  const std::time_t now = mark_time(log_path);
  const LogStatus marked = append_session_mark(file, now, wait);
  close_score_file(file);
  if (marked.failure == LogFailure::busy) return refusal(503, LOCK_BUSY);
  if (!marked) return refusal(500, SESSION_NOT_MARKED, marked);
  return mark_answer(local_time_text(now));
}

// The latest mark is compared without the lock, as undo compares the last line while it asks;
// the lock is then held for taking it back.
Response unmark_now(const std::string& log_path, const std::string& mark, const LockWait& wait) {
  FactsRead facts;
  if (const LogStatus read = read_facts(facts_path(log_path), facts); !read) {
    return refusal(500, SESSION_NOT_UNMARKED, read);
  }
  if (facts.sessions.empty() || facts.sessions.back().time != mark) {
    return refusal(409, SESSION_MARK_CHANGED);
  }
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, log_path, false); !opened) {
    return refusal(500, SESSION_NOT_UNMARKED, opened);
  }
  const LogResult<DroppedMark> dropped = drop_last_session_mark(file, wait);
  close_score_file(file);
  if (dropped.status.failure == LogFailure::busy) return refusal(503, LOCK_BUSY);
  if (!dropped.status) return refusal(500, SESSION_NOT_UNMARKED, dropped.status);
  if (!dropped.value.dropped) return refusal(409, SESSION_MARK_CHANGED);
  return mark_answer(dropped.value.time);
}

}  // namespace

Response session_mark(ServeState& state, const Request&) {
  return deferred(
      [log_path = state.log_path](const LockWait& wait) { return mark_now(log_path, wait); });
}

Response session_unmark(ServeState& state, const Request& request) {
  const std::optional<BodyFields> body = parse_body(request.body);
  if (!body) return refusal(400, BAD_BODY);
  if (!body->mark) return refusal(400, SESSION_NO_MARK);
  return deferred([log_path = state.log_path, mark = *body->mark](const LockWait& wait) {
    return unmark_now(log_path, mark, wait);
  });
}

namespace {

void append_date_or_null(std::string& out, const std::optional<CivilDate>& date) {
  if (!date) {
    out += "null";
    return;
  }
  std::array<char, 24> text{};
  std::snprintf(text.data(), text.size(), "\"%04d-%02d-%02d\"", date->year, date->month, date->day);
  out += text.data();
}

}  // namespace

std::string dated_report(const DatedWindows& windows, const EventSelection& selection) {
  if (!windows.status) {
    return refusal(500, FACTS_UNREADABLE.utf8.substr(0, FACTS_UNREADABLE.utf8.size() - 1),
                   windows.status)
        .body;
  }
  const DatedWindow& window = dated_window(windows, selection.window.span);
  std::string json = report_json(selection_figures(window.figures, selection.own));
  // The report's own members first, as the command line prints them; what was chosen after.
  const std::size_t close = json.rfind('}');
  std::string chosen = ",\n  \"chosen\": {\"window\": ";
  chosen += selection.window.span == LiveSpan::today ? "\"today\"" : "\"session\"";
  chosen += ", \"since\": ";
  append_date_or_null(chosen, window.chosen.made.since);
  chosen += ", \"until\": ";
  append_date_or_null(chosen, window.chosen.made.until);
  chosen += ", \"session\": ";
  if (const std::optional<Session>& session = window.chosen.made.session) {
    chosen += "{\"number\": 1, \"start\": ";
    append_json_string(chosen, fact_time_text(session->start));
    chosen += ", \"matches\": " + std::to_string(session->matches) + "}";
  } else {
    chosen += "null";
  }
  chosen += ", \"undated\": " + std::to_string(window.chosen.made.undated_matches) + "}\n";
  json.replace(close == std::string::npos ? json.size() : close, 0, chosen);
  return json;
}

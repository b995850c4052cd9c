#include "serve/report_routes.h"

#include <memory>
#include <optional>
#include <string>

#include "forms/report_html.h"
#include "forms/report_json.h"
#include "log/notes.h"
#include "serve/query.h"
#include "serve/query_choices.h"
#include "serve/serve_texts.h"
#include "serve/session_routes.h"
#include "words/texts.h"

namespace {

// What the report and the page both take: whose matches, how many of the latest, and a window
// by date in their place.
struct FiguresChoice {
  Own own = Own::all;
  LogWindow window;
  std::optional<std::string> by_date;
};

std::optional<Response> figures_choice(const Request& request, FiguresChoice& chosen) {
  bool malformed = false;
  const std::optional<Own> own = own_selection(request.target, malformed);
  const std::optional<LogWindow> window = last_window(request.target, malformed);
  chosen.by_date = query_value(request.target, "window", malformed);
  if (auto bad = bad_query(malformed, request.target)) return *bad;
  if (!own) return refusal(400, utf8_line(BAD_SELECTION));
  if (!window) return refusal(400, utf8_line(BAD_COUNT));
  chosen.own = *own;
  chosen.window = *window;
  return std::nullopt;
}

// The page of `window=session` or `window=today`: the lines the server's window chose, as last
// counted, named as it chose them; none for another window.
const Chosen* page_choice(const ServeState& state, std::string_view window) {
  if (window == "session") return &state.dated.session.chosen;
  if (window == "today") return &state.dated.today.chosen;
  return nullptr;
}

}  // namespace

Response report_route(ServeState& state, const Request& request) {
  FiguresChoice chosen;
  if (auto wrong = figures_choice(request, chosen)) return *wrong;
  // The session or today as last counted, as the events send it.
  if (const std::optional<std::string>& by_date = chosen.by_date) {
    if (*by_date != "session" && *by_date != "today") {
      return refusal(400, std::string(BAD_DATED_WINDOW) + *by_date);
    }
    const LiveSpan span = *by_date == "today" ? LiveSpan::today : LiveSpan::session;
    Response response = json_response(dated_report(state.dated, {chosen.own, {span, 0}}));
    if (!state.dated.status) response.status = 500;
    return response;
  }
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, state.log_path, false); !opened) {
    return open_refused(file, opened);
  }
  ReportFigures figures;
  if (const LogStatus read = build_report_figures(file, chosen.own, chosen.window, figures);
      !read) {
    return refusal(500, utf8_line(READ_FAILED), read);
  }
  return json_response(report_json(figures));
}

Response matrix_route(ServeState& state, const Request& request) {
  bool malformed = false;
  const std::optional<LogWindow> window = last_window(request.target, malformed);
  if (auto bad = bad_query(malformed, request.target)) return *bad;
  if (!window) return refusal(400, utf8_line(BAD_COUNT));
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, state.log_path, false); !opened) {
    return open_refused(file, opened);
  }
  MatrixFigures figures;
  if (const LogStatus read = build_matrix_figures(file, *window, figures); !read) {
    return refusal(500, utf8_line(READ_FAILED), read);
  }
  return json_response(matrix_json(figures));
}

Response page_route(ServeState& state, const Request& request) {
  FiguresChoice chosen;
  if (auto wrong = figures_choice(request, chosen)) return *wrong;
  std::optional<Chosen> choice;
  if (const std::optional<std::string>& by_date = chosen.by_date) {
    const Chosen* window_chosen = page_choice(state, *by_date);
    if (!window_chosen) return refusal(400, std::string(BAD_DATED_WINDOW) + *by_date);
    if (!state.dated.status) {
      return refusal(500, utf8_line(FACTS_UNREADABLE), state.dated.status);
    }
    // The page's reading counts the undated matches it leaves out afresh.
    choice = *window_chosen;
    choice->made.undated_matches = 0;
  }
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, state.log_path, false); !opened) {
    return open_refused(file, opened);
  }
  // Two trends of a thousand points each: too much for the stack of every platform.
  const auto figures = std::make_unique<PageFigures>();
  if (const LogStatus read =
          build_page_figures(file, chosen.own, choice ? LogWindow{} : chosen.window, *figures,
                             PART_BYTES, choice ? &*choice : nullptr);
      !read) {
    return refusal(500, utf8_line(READ_FAILED), read);
  }
  // A notes file that cannot be read costs the page nothing: the app says so where it shows them.
  NotesRead notes;
  if (!read_notes(notes_path(state.log_path), notes)) notes = {};
  return page_response(report_html(*figures, state.log_name, nullptr, &notes), FIGURES_POLICY);
}

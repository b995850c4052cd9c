#include "serve/text_file_routes.h"

#include <iterator>
#include <string>

#include "forms/report_json.h"
#include "serve/serve_texts.h"
#include "serve/text_files.h"

// The text files for the app's streaming panel: {"folder": the folder in full, or null where
// serve writes none, "files": [{"name", "holds": what goes in it, "text": what it holds now}]}.
Response files_route(ServeState& state, const Request&) {
  std::string out = "{\"folder\": ";
  if (state.files_name.empty()) {
    out += "null";
  } else {
    append_json_string(out, state.files_name);
  }
  out += ", \"files\": [";
  const auto now =
      text_files(state.live, selection_figures(state.dated.session.figures, Own::all).total,
                 unfinished_line(state.follower));
  static_assert(std::size(TEXT_FILE_HOLDS) == TEXT_FILE_NAMES.size());
  for (std::size_t i = 0; i < now.size(); ++i) {
    out += i ? ", {\"name\": " : "{\"name\": ";
    append_json_string(out, now[i].name);
    out += ", \"holds\": ";
    append_json_string(out, TEXT_FILE_HOLDS[i]);
    out += ", \"text\": ";
    append_json_string(out, now[i].text);
    out += '}';
  }
  return json_response(out + "]}");
}

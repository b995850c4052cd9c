/*
 * Turns query text into the types the figures are chosen by. The two readers of a target give
 * their default when the query is malformed, so a caller has to pass the flag to bad_query before
 * it uses what they returned.
 */
#include "serve/query_choices.h"

#include "serve/query.h"
#include "serve/serve_texts.h"
#include "words/count_entry.h"
#include "words/typed_words.h"

std::optional<Own> own_selection(const std::string& target, bool& malformed) {
  const std::optional<std::string> own = query_value(target, "own", malformed);
  if (!own || *own == "l" || *own == "all") return Own::all;
  const Own code = parse_character<Own>(*own);
  if (code == Own::no_name) return std::nullopt;
  return code;
}

std::optional<LogWindow> last_window(const std::string& target, bool& malformed) {
  const std::optional<std::string> last = query_value(target, "last", malformed);
  if (!last) return LogWindow{};
  // "last=" with nothing after it is refused, unlike a missing "last".
  if (last->empty()) return std::nullopt;
  return parse_count_entry(*last);
}

std::optional<LiveWindow> live_window(std::string_view window) {
  if (window == "session") return LiveWindow{LiveSpan::session};
  if (window == "today") return LiveWindow{LiveSpan::today};
  if (window == "all") return LiveWindow{LiveSpan::whole};
  // "last:20" passes "20" on; a bare "last:" has size 5 and fails, as does an entry that sets no
  // latest count.
  if (std::optional<LogWindow> last; window.starts_with("last:") && window.size() > 5 &&
                                     (last = parse_count_entry(window.substr(5))) && last->latest) {
    return LiveWindow{LiveSpan::latest, *last->latest};
  }
  return std::nullopt;
}

std::optional<Response> bad_query(bool malformed, const std::string& target) {
  if (!malformed) return std::nullopt;
  return refusal(400, std::string(BAD_QUERY) + target);
}

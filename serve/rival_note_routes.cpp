#include "serve/rival_note_routes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/report_json.h"
#include "log/facts.h"
#include "log/notes.h"
#include "serve/query.h"
#include "serve/query_choices.h"
#include "serve/request_body.h"
#include "serve/serve_texts.h"
#include "words/texts.h"
#include "words/typed_words.h"

namespace {

// How many names the app's field offers at most: the most recent, which are the likeliest.
constexpr std::size_t OFFERED_RIVALS = 100;

// "own": a letter, a name, or "-" for whatever own; "opponent": a letter or a name.
std::optional<Response> note_pairing(std::string_view own_typed, std::string_view opponent_typed,
                                     Own& own, Opponent& opponent) {
  own = own_typed == "-" ? Own::all : parse_character<Own>(own_typed);
  if (own == Own::no_name)
    return refusal(400, std::string(BAD_NOTE_OWN.utf8) + std::string(own_typed));
  opponent = parse_character<Opponent>(opponent_typed);
  if (opponent == Opponent::no_name) {
    return refusal(400, std::string(BAD_CHARACTER.utf8) + std::string(opponent_typed));
  }
  return std::nullopt;
}

// {"own": "a" or "-", "opponent": "b", "note": TEXT or null, "any": TEXT or null}: the pairing's
// note, and for one own character the note for whatever own beside it.
std::string note_json(const NotesRead& notes, Own own, Opponent opponent) {
  std::string body = "{\"own\": \"";
  body += own == Own::all ? ANY_OWN_LETTER : letter_of(own);
  body += "\", \"opponent\": \"";
  body += letter_of(opponent);
  body += "\"";
  for (const auto& [key, whose] : {std::pair{"note", own}, std::pair{"any", Own::all}}) {
    body += ", \"";
    body += key;
    body += "\": ";
    const Note* note = find_note(notes, whose, opponent);
    if (note) {
      append_json_string(body, note->text);
    } else {
      body += "null";
    }
  }
  return body + "}";
}

// As `matchup note` sets or clears a note: under the log's lock, the file replaced whole.
Response note_now(const std::string& log_path, Own own, Opponent opponent, std::string text,
                  const LockWait& wait) {
  const NoteChange change = change_note(log_path, own, opponent, std::move(text), wait);
  switch (change.step) {
    case NoteStep::done:
      break;
    case NoteStep::on_log:
      return refusal(409, utf8_line(NOTES_ON_LOG));
    case NoteStep::log:
      if (change.status.failure == LogFailure::busy) return lock_busy();
      return refusal(500, utf8_line(OPEN_FAILED), change.status);
    case NoteStep::read:
      return refusal(500, utf8_line(NOTES_UNREADABLE), change.status);
    case NoteStep::write:
      return refusal(500, utf8_line(NOTES_NOT_WRITTEN), change.status);
  }
  NotesRead notes;
  if (const LogStatus read = read_notes(notes_path(log_path), notes); !read) {
    return refusal(500, utf8_line(NOTES_UNREADABLE), read);
  }
  Response response = json_response(note_json(notes, own, opponent));
  // Kept as the press's answer whether or not the text was new: the same press again is the
  // same answer, and a note saved twice is saved.
  response.changed = true;
  return response;
}

}  // namespace

// The rivals named so far, the most recently recorded first, for the app's field to offer.
Response rivals_route(ServeState& state, const Request&) {
  const std::string path = facts_path(state.log_path);
  FactsRead facts;
  if (const LogStatus read = read_facts(path, facts); !read) {
    return refusal(500, utf8_line(FACTS_UNREADABLE), read);
  }
  std::string body = "{\"rivals\": [";
  const std::vector<std::string> names = rivals_named(facts.records);
  for (std::size_t i = 0; i < std::min(names.size(), OFFERED_RIVALS); ++i) {
    body += i ? ", " : "";
    append_json_string(body, names[i]);
  }
  return json_response(body + "]}");
}

Response note_route(ServeState& state, const Request& request) {
  bool malformed = false;
  const std::optional<std::string> own_typed = query_value(request.target, "own", malformed);
  const std::optional<std::string> opponent_typed =
      query_value(request.target, "opponent", malformed);
  if (auto bad = bad_query(malformed, request.target)) return *bad;
  Own own = Own::all;
  Opponent opponent{'a'};
  if (auto wrong =
          note_pairing(own_typed.value_or(""), opponent_typed.value_or(""), own, opponent)) {
    return *wrong;
  }
  NotesRead notes;
  if (const LogStatus read = read_notes(notes_path(state.log_path), notes); !read) {
    return refusal(500, utf8_line(NOTES_UNREADABLE), read);
  }
  return json_response(note_json(notes, own, opponent));
}

Response set_note_route(ServeState& state, const Request& request) {
  const std::optional<BodyFields> body = parse_body(request.body);
  if (!body || !body->own || !body->opponent || !body->text) return refusal(400, BAD_BODY);
  Own own = Own::all;
  Opponent opponent{'a'};
  if (auto wrong = note_pairing(*body->own, *body->opponent, own, opponent)) return *wrong;
  std::string text = note_as_kept(*body->text);
  if (const TextForms* wrong = text.empty() ? nullptr : note_refusal(text)) {
    return refusal(400, utf8_line(*wrong));
  }
  return deferred(
      [log_path = state.log_path, own, opponent, text = std::move(text)](const LockWait& wait) {
        return note_now(log_path, own, opponent, text, wait);
      });
}

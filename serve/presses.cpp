/*
 * Keeps a list of keyed changes, oldest first. look_up_press adds an unanswered entry for a new
 * key, callers may hang waiters on it, and press_done either stores the answer or drops the entry,
 * handing the waiters back to be called.
 */
#include "serve/presses.h"

#include <algorithm>

namespace {

constexpr std::size_t SHORTEST_KEY = 16;
constexpr std::size_t LONGEST_KEY = 64;

bool key_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// Only a change made is worth keeping: a refusal or a failure left the log as it was.
bool made(const Response& answer) { return answer.status >= 200 && answer.status < 300; }

}  // namespace

bool valid_press_key(std::string_view key) {
  return key.size() >= SHORTEST_KEY && key.size() <= LONGEST_KEY &&
         std::all_of(key.begin(), key.end(), key_character);
}

PressSeen look_up_press(Presses& presses, std::string_view key, std::string_view request,
                        Press*& press) {
  for (Press& kept : presses.kept) {
    if (kept.key != key) continue;
    press = &kept;
    // The key alone finds the entry, so the request is compared before any answer is given out.
    if (kept.request != request) return PressSeen::other_request;
    return kept.answer ? PressSeen::answered : PressSeen::in_flight;
  }
  presses.kept.push_back({std::string(key), std::string(request), std::nullopt, {}});
  press = &presses.kept.back();
  return PressSeen::fresh;
}

PressWaiters press_done(Presses& presses, std::string_view key, const Response& answer) {
  // Only an unanswered entry matches, so ending the same press twice hands back no waiters.
  const auto at = std::find_if(presses.kept.begin(), presses.kept.end(),
                               [&](const Press& p) { return p.key == key && !p.answer; });
  if (at == presses.kept.end()) return {};
  // Taken out first, since the erase below would destroy the waiters with their entry.
  PressWaiters waiting = std::move(at->waiting);
  if (!made(answer)) {
    presses.kept.erase(at);
    return waiting;
  }
  at->answer = answer;
  at->answer->change = nullptr;
  at->waiting.clear();
  // The oldest answered go first; a press in flight stays until it is done.
  std::size_t answered = std::count_if(presses.kept.begin(), presses.kept.end(),
                                       [](const Press& p) { return p.answer.has_value(); });
  // With 65 answered, one goes. Erasing from a deque can invalidate pointers that look_up_press
  // gave out earlier.
  for (auto it = presses.kept.begin(); answered > KEPT_PRESSES && it != presses.kept.end();) {
    if (it->answer) {
      it = presses.kept.erase(it);
      --answered;
    } else {
      ++it;
    }
  }
  return waiting;
}

// One press, one change: the changes the app asked for under an Idempotency-Key, kept for a
// while with their answers, so that a second request with the same key (a double click, a
// retry after a lost answer) changes nothing and is told what the first one was told.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serve/exchange.h"

/// How many answered changes are kept; those still being made are kept besides, however many.
inline constexpr std::size_t KEPT_PRESSES = 64;

/// A key is 16 to 64 of these: enough to be unguessable as the page makes it, short enough to
/// keep.
bool valid_press_key(std::string_view key);

/// Those that sent a press again while it was being made, each to be given its answer.
using PressWaiters = std::vector<std::function<void(const Response&)>>;

struct Press {
  std::string key;
  std::string request;  ///< the route and the body, so that a key reused for another is seen
  std::optional<Response> answer;  ///< none while the change is being made
  PressWaiters waiting;            ///< the same press, sent again
};

struct Presses {
  std::deque<Press> kept;  ///< oldest first
};

enum class PressSeen {
  fresh,          ///< a key not seen: the change is to be made, and is now in flight
  answered,       ///< made already: answer with its answer
  in_flight,      ///< being made: wait for its answer
  other_request,  ///< the key of another request: refuse
};

/// Looks `key` up for `request` (the route and the body). For PressSeen::fresh the press is
/// kept as in flight, for press_done to end; for answered and in_flight `press` is the first.
PressSeen look_up_press(Presses& presses, std::string_view key, std::string_view request,
                        Press*& press);

/// Ends the press of `key` with `answer`: a change made is kept with it, one that changed
/// nothing is forgotten, so that the same key may try again. Returns those that waited for it.
PressWaiters press_done(Presses& presses, std::string_view key, const Response& answer);

// How the overlay shows its figures, as its address chooses: the layout, a template of one line,
// the size and whether it shrinks to fit, the colour, the font, the outline, the alignment and
// the highlight of a change. Read here, with the choice of figures in serve/overlay_routes.cpp,
// so that a mistyped address is refused with its message, which the overlay shows, rather than
// guessed at; the overlay's script (serve/web/overlay.js) only shows what this hands it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Every name the overlay's address may hold: a name that is none of these is refused, so that
/// a misspelt one is seen rather than ignored.
inline constexpr std::string_view OVERLAY_PARAMETERS[] = {
    "own", "opponent", "window", "count",   "layout", "text",    "size",
    "fit", "color",    "font",   "outline", "align",  "animate", "token",
};

/// The fields a template may name, each as {name}; "{{" and "}}" stand for the braces.
inline constexpr std::string_view TEMPLATE_FIELDS[] = {
    "own",  "opponent",     "wins",           "losses",       "rate",        "run",
    "form", "session_wins", "session_losses", "session_rate", "session_run",
};

/// The look as JSON for the overlay's script: {"layout", "text": null or [PART, ...], "size",
/// "fit", "color", "font", "outline", "align", "animate", "bad_color"}, a PART a string to show
/// as it is or {"field": NAME}; or the message of the first parameter refused.
struct OverlayLook {
  std::string json;
  std::optional<std::string> refused;
};

OverlayLook overlay_look(std::string_view target, bool& malformed);

/// How many of the latest outcomes the address asks for ("count"), or the message refusing it.
struct OverlayCount {
  std::int64_t count = 0;
  std::optional<std::string> refused;
};

OverlayCount overlay_count(std::string_view target, bool& malformed);

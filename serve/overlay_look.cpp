/*
 * Turns the overlay's address into the JSON its script draws from, or into one refusal message.
 * overlay_look first refuses unknown parameter names, then reads and checks each value in a fixed
 * order, returning at the first it cannot take, and writes the JSON only once all have passed. The
 * helpers before it check shapes and parse, and give back an empty optional or false, so the
 * wording of a refusal stays with the caller. overlay_count reads "count" apart from the look,
 * because that number goes with the choice of figures.
 */
#include "serve/overlay_look.h"

#include <algorithm>

#include "forms/report_json.h"
#include "serve/overlay_figures.h"
#include "serve/query.h"
#include "serve/serve_texts.h"

namespace {

std::string refusal_text(std::string_view message, std::string_view value) {
  return std::string(message) + std::string(value);
}

// A whole number from `low` to `high`, digits alone, as the address gives it.
std::optional<std::int64_t> bounded(std::string_view text, std::int64_t low, std::int64_t high) {
  // The limit of six digits keeps the sum below a million, so it cannot overflow. Leading zeros
  // count towards it: "000048" is read as 48, "0000048" is refused.
  if (text.empty() || text.size() > 6 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (value < low || value > high) return std::nullopt;
  return value;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A colour as CSS writes one, by its shape: "#" and 3, 4, 6 or 8 hex digits, a name of letters,
// or rgb(), rgba(), hsl() or hsla() of numbers. Whether a name is a colour only the browser
// knows: the script asks it, and shows bad_color where it is not.
bool colour_shaped(std::string_view text) {
  if (text.starts_with('#')) {
    const std::string_view digits = text.substr(1);
    const std::size_t n = digits.size();
    return (n == 3 || n == 4 || n == 6 || n == 8) &&
           std::all_of(digits.begin(), digits.end(), [](char c) {
             return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
  }
  // An empty text fails here and matches no function below, so it ends as false.
  if (!text.empty() && std::all_of(text.begin(), text.end(), is_ascii_letter)) return true;
  for (std::string_view function : {"rgb(", "rgba(", "hsl(", "hsla("}) {
    if (!text.starts_with(function) || !text.ends_with(')')) continue;
    // The prefix ends in "(" and the text in ")", so the text is at least one longer than the
    // prefix and the subtraction cannot wrap. For "rgb(1,2,3)" it is 10 - 4 - 1 = 5, leaving
    // "1,2,3".
    const std::string_view inside = text.substr(function.size(), text.size() - function.size() - 1);
    return !inside.empty() && std::all_of(inside.begin(), inside.end(), [](char c) {
      // The letters d, e and g let an angle be written as "120deg". Only the characters are
      // checked, not their order or how many numbers there are.
      return is_digit(c) || c == '.' || c == ',' || c == ' ' || c == '%' || c == '/' || c == 'd' ||
             c == 'e' || c == 'g';
    });
  }
  return false;
}

// A font's name, or several separated by commas: letters of any script, digits, spaces and
// hyphens, nothing that could close the declaration it goes into.
bool font_shaped(std::string_view text) {
  return !text.empty() && text.size() <= 200 && std::all_of(text.begin(), text.end(), [](char c) {
    // Bytes from 0x80 up are parts of UTF-8 characters beyond ASCII; without the cast they would
    // compare as negative where char is signed. The limit of 200 above counts bytes too, not
    // characters.
    return static_cast<unsigned char>(c) >= 0x80 || is_ascii_letter(c) || is_digit(c) || c == ' ' ||
           c == '-' || c == ',';
  });
}

// The template's parts: text as it is, and {name} as {"field": "name"}; none where a brace is
// left open or a name is not a field.
std::optional<std::string> template_parts(std::string_view text) {
  std::string out = "[";
  std::string literal;
  bool first = true;
  auto part = [&](auto&& append) {
    out += first ? "" : ", ";
    first = false;
    append();
  };
  // Literal text gathers until a field or the end, so that a run of it becomes one part; an empty
  // run adds none, and an empty template gives "[]".
  auto flush = [&] {
    if (literal.empty()) return;
    part([&] { append_json_string(out, literal); });
    literal.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Doubled braces are tried before single ones. One brace is kept and i moves past it, then the
    // loop's own step passes the second: "{{{wins}" gives "{" and the field wins.
    if (text.substr(i, 2) == "{{" || text.substr(i, 2) == "}}") {
      literal += text[i++];
      continue;
    }
    if (text[i] == '}') return std::nullopt;
    if (text[i] != '{') {
      literal += text[i];
      continue;
    }
    const std::size_t close = text.find('}', i);
    if (close == std::string_view::npos) return std::nullopt;
    // For "{}" the name is empty, which is no field, so it is refused like any other unknown name.
    const std::string_view name = text.substr(i + 1, close - i - 1);
    if (std::find(std::begin(TEMPLATE_FIELDS), std::end(TEMPLATE_FIELDS), name) ==
        std::end(TEMPLATE_FIELDS)) {
      return std::nullopt;
    }
    // The text before the field must go out first, or the parts would change places: "W {wins}!"
    // becomes ["W ", {"field": "wins"}, "!"].
    flush();
    part([&] {
      out += "{\"field\": ";
      append_json_string(out, name);
      out += '}';
    });
    i = close;
  }
  flush();
  return out + "]";
}

// One of `words`, or none.
std::optional<std::string_view> one_of(const std::optional<std::string>& value,
                                       std::initializer_list<std::string_view> words,
                                       std::string_view absent) {
  // Only a missing parameter takes the default; one given empty matches no word and is refused.
  // The view returned is of a word or the default, never of `value`.
  if (!value) return absent;
  for (std::string_view word : words) {
    if (*value == word) return word;
  }
  return std::nullopt;
}

void append_key(std::string& out, std::string_view key) {
  // Counts on `out` starting as "{" alone: a length of 1 means no key yet, so no comma.
  out += out.size() > 1 ? ", \"" : "\"";
  out += key;
  out += "\": ";
}

void append_optional(std::string& out, std::string_view key, const std::optional<std::string>& v) {
  append_key(out, key);
  if (v) {
    append_json_string(out, *v);
  } else {
    out += "null";
  }
}

}  // namespace

OverlayCount overlay_count(std::string_view target, bool& malformed) {
  const std::optional<std::string> count = query_value(target, "count", malformed);
  if (!count) return {OVERLAY_FORM, std::nullopt};
  const std::optional<std::int64_t> n = bounded(*count, 1, MOST_OVERLAY_FORM);
  if (!n) return {0, refusal_text(BAD_FORM_COUNT, *count)};
  return {*n, std::nullopt};
}

// The order of the checks, not of the address, decides which refusal is given: with a bad layout
// and a bad size, the layout is named. `malformed` is only passed on to the query readers, and
// overlay_choice_route looks at it before it uses the result.
OverlayLook overlay_look(std::string_view target, bool& malformed) {
  for (const std::string& key : query_keys(target, malformed)) {
    if (std::find(std::begin(OVERLAY_PARAMETERS), std::end(OVERLAY_PARAMETERS), key) ==
        std::end(OVERLAY_PARAMETERS)) {
      return {{}, refusal_text(OVERLAY_UNKNOWN, key)};
    }
  }
  auto value = [&](std::string_view key) { return query_value(target, key, malformed); };
  const std::optional<std::string> layout_value = value("layout");
  const std::optional<std::string_view> layout =
      one_of(layout_value, {"line", "card", "form"}, "line");
  if (!layout) return {{}, refusal_text(BAD_LAYOUT, *layout_value)};
  std::optional<std::string> parts;
  if (const std::optional<std::string> text = value("text")) {
    // Even an empty "text" is refused beside "card" or "form"; with no layout given, "line" stands
    // and the template is allowed.
    if (*layout != "line") return {{}, refusal_text(TEMPLATE_WITH_LAYOUT, *layout)};
    parts = template_parts(*text);
    if (!parts) return {{}, refusal_text(BAD_TEMPLATE, *text)};
  }
  std::int64_t size = 48;
  if (std::optional<std::string> given = value("size")) {
    std::string_view digits = *given;
    // "48px" and "48" both give 48, while "px" alone leaves no digits and is refused. The message
    // quotes the value as it was given.
    if (digits.ends_with("px")) digits.remove_suffix(2);
    const std::optional<std::int64_t> n = bounded(digits, 1, 1000);
    if (!n) return {{}, refusal_text(BAD_SIZE, *given)};
    size = *n;
  }
  const std::optional<std::string> fit_value = value("fit");
  const std::optional<std::string_view> fit = one_of(fit_value, {"auto", "none"}, "auto");
  if (!fit) return {{}, refusal_text(BAD_FIT, *fit_value)};
  const std::optional<std::string> color = value("color");
  if (color && !colour_shaped(*color)) return {{}, refusal_text(BAD_COLOR, *color)};
  const std::optional<std::string> font = value("font");
  if (font && !font_shaped(*font)) return {{}, refusal_text(BAD_FONT, *font)};
  std::int64_t outline = 3;
  if (std::optional<std::string> given = value("outline")) {
    const std::optional<std::int64_t> n = bounded(*given, 0, 20);
    if (!n) return {{}, refusal_text(BAD_OUTLINE, *given)};
    outline = *n;
  }
  const std::optional<std::string> align_value = value("align");
  const std::optional<std::string_view> align =
      one_of(align_value, {"left", "center", "right"}, "left");
  if (!align) return {{}, refusal_text(BAD_ALIGN, *align_value)};
  const std::optional<std::string> animate_value = value("animate");
  const std::optional<std::string_view> animate = one_of(animate_value, {"0", "1"}, "1");
  if (!animate) return {{}, refusal_text(BAD_ANIMATE, *animate_value)};

  std::string out = "{";
  append_optional(out, "layout", std::string(*layout));
  append_key(out, "text");
  // The parts are JSON already, so they go in as they are; append_json_string would make one
  // quoted string of the array.
  out += parts ? *parts : "null";
  append_key(out, "size");
  out += std::to_string(size);
  append_key(out, "fit");
  out += *fit == "auto" ? "true" : "false";
  append_optional(out, "color", color);
  append_optional(out, "font", font);
  append_key(out, "outline");
  out += std::to_string(outline);
  append_optional(out, "align", std::string(*align));
  append_key(out, "animate");
  out += *animate == "1" ? "true" : "false";
  // Sent whenever a colour is given, though its shape has passed: a word such as "blurple" is all
  // letters, and the script needs the message ready if the browser does not know it.
  append_optional(
      out, "bad_color",
      color ? std::optional<std::string>(refusal_text(BAD_COLOR, *color)) : std::nullopt);
  return {out + "}", std::nullopt};
}

// The JSON bodies of the requests that change the log, read with a JSON library that never
// throws on bad input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The string members of a flat JSON object; none when `body` is no object or a member it has
/// is no string.
struct BodyFields {
  std::optional<std::string> own;
  std::optional<std::string> opponent;
  std::optional<std::string> outcome;
  std::optional<std::string> line;
  std::optional<std::string> vs;    ///< record: the rival's name
  std::optional<std::string> text;  ///< note: its text, empty to take it away
  std::optional<std::string> mark;  ///< a session mark's time, as the server wrote it
};

std::optional<BodyFields> parse_body(std::string_view body);

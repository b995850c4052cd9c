/*
 * Copies seven known keys of a JSON object into BodyFields; other keys are ignored, whatever their
 * type.
 */
#include "serve/request_body.h"

#include <nlohmann/json.hpp>

std::optional<BodyFields> parse_body(std::string_view body) {
  // Without exceptions: a body that is no JSON comes back discarded.
  const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  BodyFields fields;
  // Each pair holds its slot's address, so writing through it fills `fields` itself.
  for (auto& [key, slot] : {std::pair{"own", &fields.own}, std::pair{"opponent", &fields.opponent},
                            std::pair{"outcome", &fields.outcome}, std::pair{"line", &fields.line},
                            std::pair{"vs", &fields.vs}, std::pair{"text", &fields.text},
                            std::pair{"mark", &fields.mark}}) {
    const auto member = parsed.find(key);
    // An absent key leaves its slot empty; callers check for those they need.
    if (member == parsed.end()) continue;
    // Null counts as present: {"text": null} rejects the whole body, {"text": ""} does not.
    if (!member->is_string()) return std::nullopt;
    *slot = member->get<std::string>();
  }
  return fields;
}

// The path and the query of a request's target, decoded as a browser encodes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The path of `target`, before any "?".
std::string_view target_path(std::string_view target);

/// The decoded value of `key` in the query of `target`; none when absent or badly encoded.
/// A key given twice is refused as well, so that no two readers could take different values.
std::optional<std::string> query_value(std::string_view target, std::string_view key,
                                       bool& malformed);

/// `target` without every `key=...` pair of its query, the rest as it was sent; without its "?"
/// where nothing else is left.
std::string without_query_key(std::string_view target, std::string_view key);

/// The value of cookie `name` in a Cookie header ("a=1; b=2"); none when absent.
std::optional<std::string> cookie_value(std::string_view header, std::string_view name);

/// The decoded keys of the query of `target`, in the order given; `malformed` where one is badly
/// encoded.
std::vector<std::string> query_keys(std::string_view target, bool& malformed);

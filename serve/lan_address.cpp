/*
 * Parses dotted IPv4 text strictly and, on top of that one parser, tells private addresses from
 * others and filters the interface list without changing its order.
 */
#include "serve/lan_address.h"

#include <array>

#include "base/number.h"

namespace {

// The four numbers of a dotted address; none unless it is exactly four of 0 to 255.
std::optional<std::array<unsigned, 4>> octets(std::string_view address) {
  std::array<unsigned, 4> parts{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The last part takes all that remains, so in "10.0.0.1.5" it is "1.5", which read_number
    // refuses; "10.0.0" fails earlier, finding no third dot.
    const std::size_t dot = i + 1 < parts.size() ? address.find('.') : address.size();
    if (dot == std::string_view::npos || dot == 0 || dot > 3) return std::nullopt;
    const std::string_view digits = address.substr(0, dot);
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;  // no octal look-alikes
    const ReadNumber part = read_number(digits, 0, 255);
    if (!part) return std::nullopt;
    parts[i] = static_cast<unsigned>(part.value);
    // No dot follows the last part, and removing one more character than remains would be
    // undefined.
    address.remove_prefix(dot == address.size() ? dot : dot + 1);
  }
  if (!address.empty()) return std::nullopt;
  return parts;
}

}  // namespace

bool dotted_ipv4(std::string_view address) { return octets(address).has_value(); }

bool private_ipv4(std::string_view address) {
  const auto parts = octets(address);
  if (!parts) return false;
  const unsigned a = (*parts)[0];
  const unsigned b = (*parts)[1];
  return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

std::vector<InterfaceAddress> lan_candidates(std::span<const InterfaceAddress> all) {
  std::vector<InterfaceAddress> chosen;
  for (const InterfaceAddress& each : all) {
    if (each.up && !each.loopback && private_ipv4(each.address)) chosen.push_back(each);
  }
  return chosen;
}

// The machine's address on the local network, for `matchup serve --lan`: the one a phone on the
// same network reaches it by. A user expects the address of the network they are on, so only a
// private IPv4 address (10/8, 172.16/12, 192.168/16) of an interface that is up counts: never
// the loopback, a link-local address of a cable with nothing behind it, or an address the whole
// internet could reach.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// One IPv4 address of one interface, as the system lists them.
struct InterfaceAddress {
  std::string interface_name;  ///< in UTF-8 ("eth0", "Wi-Fi")
  std::string address;         ///< dotted, as "192.168.1.20"
  bool up = false;
  bool loopback = false;
};

/// Every IPv4 address of every interface, in the system's order; empty when it lists none.
std::vector<InterfaceAddress> interface_addresses();

/// Whether `address`, dotted, is one of the private ranges a home or office network uses.
bool private_ipv4(std::string_view address);

/// Whether `address` is four dotted numbers of 0 to 255, as an address is given on the command
/// line.
bool dotted_ipv4(std::string_view address);

/// The addresses `--lan` may choose from, in the system's order: private, of an interface that
/// is up, not the loopback. The first is the one it takes.
std::vector<InterfaceAddress> lan_candidates(std::span<const InterfaceAddress> all);

/*
 * Walks the system's interface list and copies out each IPv4 entry with its name and flags; a
 * failed listing gives an empty result, the same as no addresses.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "serve/lan_address.h"

std::vector<InterfaceAddress> interface_addresses() {
  std::vector<InterfaceAddress> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (const ifaddrs* each = list; each; each = each->ifa_next) {
    // An interface can be listed without an address, so null is tested before the family is read.
    if (!each->ifa_addr || each->ifa_addr->sa_family != AF_INET) continue;
    char dotted[INET_ADDRSTRLEN] = {};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(each->ifa_addr);
    if (!inet_ntop(AF_INET, &ipv4->sin_addr, dotted, sizeof dotted)) continue;
    // Up and running: an interface the administrator brought up with no link has no network.
    found.push_back({each->ifa_name, dotted,
                     (each->ifa_flags & IFF_UP) != 0 && (each->ifa_flags & IFF_RUNNING) != 0,
                     (each->ifa_flags & IFF_LOOPBACK) != 0});
  }
  freeifaddrs(list);
  return found;
}

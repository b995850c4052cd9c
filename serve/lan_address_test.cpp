// The address --lan takes, from the interfaces as the system lists them: a private IPv4 address
// of an interface that is up, the first of them; never the loopback, a link-local address, a
// public one or one of an interface that is down.
#include "serve/lan_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LanAddress, PrivateRangesAndTheirEdges) {
  for (const auto& [address, expected] : std::vector<std::pair<std::string, bool>>{
           {"10.0.0.1", true},
           {"10.255.255.254", true},
           {"172.16.0.1", true},
           {"172.31.255.1", true},
           {"172.15.0.1", false},
           {"172.32.0.1", false},
           {"192.168.1.20", true},
           {"192.169.1.20", false},
           {"127.0.0.1", false},
           {"169.254.10.1", false},  // link-local: a cable with no network behind it
           {"8.8.8.8", false},
           {"100.64.0.1", false},  // the carrier's, not the home's
           {"10.0.0", false},
           {"10.0.0.1.5", false},
           {"10.0.0.256", false},
           {"010.0.0.1", false},
           {"10..0.1", false},
           {"10.0.0.1 ", false},
           {"", false},
       }) {
    EXPECT_EQ(private_ipv4(address), expected) << address;
  }
  EXPECT_TRUE(dotted_ipv4("8.8.8.8"));
  EXPECT_TRUE(dotted_ipv4("0.0.0.0"));
  EXPECT_FALSE(dotted_ipv4("eth0"));
  EXPECT_FALSE(dotted_ipv4("192.168.1.-1"));
}

TEST(LanAddress, TakesPrivateAddressesOfInterfacesThatAreUpInTheSystemsOrder) {
  const std::vector<InterfaceAddress> all = {
      {"lo", "127.0.0.1", true, true},
      {"docker0", "172.17.0.1", false, false},  // down: no container running
      {"eth0", "203.0.113.7", true, false},     // public
      {"wlan0", "192.168.1.20", true, false},
      {"usb0", "169.254.3.3", true, false},
      {"eth1", "10.1.2.3", true, false},
  };
  const std::vector<InterfaceAddress> chosen = lan_candidates(all);
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0].interface_name, "wlan0");
  EXPECT_EQ(chosen[0].address, "192.168.1.20");
  EXPECT_EQ(chosen[1].address, "10.1.2.3");
  EXPECT_TRUE(
      lan_candidates(std::vector<InterfaceAddress>{{"lo", "127.0.0.1", true, true}}).empty());
}

}  // namespace

#include "core/lookup/own_networks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

OwnNetwork network(const char *name, int index, std::uint32_t address, int prefix)
{
    return {name, index, address, prefix};
}

std::vector<std::string> texts(const std::vector<OwnNetwork> &networks)
{
    std::vector<std::string> found;
    for (const OwnNetwork &network : networks)
        found.push_back(network.text());
    return found;
}

} // namespace

TEST(OwnNetworks, TextsAndHosts)
{
    const OwnNetwork lan = network("eth0", 2, 0xC0A8012A, 24); // 192.168.1.42/24
    EXPECT_EQ(lan.text(), "192.168.1.0/24");
    EXPECT_EQ(lan.firstHostText(), "192.168.1.1");
    EXPECT_EQ(lan.lastHostText(), "192.168.1.254");
    EXPECT_TRUE(lan.holds(0xC0A801FE));
    EXPECT_FALSE(lan.holds(0xC0A80201));
    const OwnNetwork wide = network("wlan0", 3, 0x0A010203, 20); // 10.1.2.3/20
    EXPECT_EQ(wide.text(), "10.1.0.0/20");
    EXPECT_EQ(wide.broadcast(), 0x0A010FFFu);
    EXPECT_EQ(wide.lastHostText(), "10.1.15.254");
}

TEST(OwnNetworks, MyNetworkIsTheDefaultRoutesElseTheOnlyOneElseAChoice)
{
    const OwnNetwork eth = network("eth0", 2, 0xC0A8012A, 24);
    const OwnNetwork wlan = network("wlan0", 3, 0x0A010203, 16);
    const OwnNetwork wlanToo = network("wlan0", 3, 0xAC100101, 24); // 172.16.1.1/24
    struct Case
    {
        std::vector<OwnNetwork> networks;
        std::optional<DefaultRoute> route;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {{eth, wlan}, DefaultRoute{3, std::nullopt}, {"10.1.0.0/16"}},
        {{eth, wlan, wlanToo}, DefaultRoute{3, 0xAC1001FE}, {"172.16.1.0/24"}},
        {{eth, wlan}, std::nullopt, {"192.168.1.0/24", "10.1.0.0/16"}},
        {{eth}, std::nullopt, {"192.168.1.0/24"}},
        // A default route over a link without IPv4 here.
        {{eth}, DefaultRoute{7, std::nullopt}, {"192.168.1.0/24"}},
        {{}, DefaultRoute{2, std::nullopt}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(texts(myNetworks(c.networks, c.route)), c.expected);
}

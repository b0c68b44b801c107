#include "core/probe/host_address.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Only four decimal numbers from 0 to 255 are taken as an address without the resolver;
// everything else, such as the 1.1.1.300 that a sweep can produce, goes to the resolver.
TEST(ParseDottedAddress, TakesOnlyFourDecimalOctets)
{
    struct Case
    {
        const char *text;
        const char *expected; // nullptr: not a dotted address
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", "127.0.0.1"},
        {"0.0.0.0", "0.0.0.0"},
        {"255.255.255.255", "255.255.255.255"},
        {"198.18.0.2", "198.18.0.2"},
        {"010.000.000.001", "10.0.0.1"}, // decimal, not octal
        {"1.1.1.300", nullptr},
        {"256.0.0.1", nullptr},
        {"99999999999999999999.1.1.1", nullptr},
        {"", nullptr},
        {"1.2.3", nullptr},
        {"1.2.3.4.5", nullptr},
        {"1.2.3.", nullptr},
        {".1.2.3", nullptr},
        {"1..2.3", nullptr},
        {" 1.2.3.4", nullptr},
        {"1.2.3.4 ", nullptr},
        {"-1.0.0.1", nullptr},
        {"+1.0.0.1", nullptr},
        {"0x7f.0.0.1", nullptr},
        {"127.1", nullptr},
        {"localhost", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto address = parseDottedAddress(c.text);
        if (c.expected == nullptr) {
            EXPECT_FALSE(address);
        } else {
            ASSERT_TRUE(address);
            EXPECT_EQ(addressText(*address), c.expected);
        }
    }
}

// No echo goes to "any address", the limited broadcast or a multicast group; every other
// address may get one, the edges of those blocks included.
TEST(IsEchoDestination, RefusesTheAddressesPingRefusesWithoutBroadcasts)
{
    const std::vector<std::pair<const char *, bool>> cases = {
        {"0.0.0.0", false},        {"255.255.255.255", false}, {"224.0.0.1", false},
        {"224.0.0.0", false},      {"239.255.255.255", false}, {"0.0.0.1", true},
        {"223.255.255.255", true}, {"240.0.0.0", true},        {"255.255.255.254", true},
        {"198.18.0.255", true},    {"127.0.0.1", true},        {"198.18.0.2", true},
    };
    for (const auto &[text, sendable] : cases)
        EXPECT_EQ(isEchoDestination(*parseDottedAddress(text)), sendable) << text;
}

#include "core/range/network_block.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The block is found from any of its addresses, blanks around the text allowed; any other
// text is no network.
TEST(PastedNetwork, TakesTheBlockOfAnyOfItsAddressesAndNoOtherText)
{
    struct Case
    {
        const char *text;
        std::optional<std::pair<std::string, std::string>> range;
    };
    const Case cases[] = {
        {"198.18.100.0/24", {{"198.18.100.1", "198.18.100.254"}}},
        {"198.18.100.77/24", {{"198.18.100.1", "198.18.100.254"}}}, // any address of the block
        {" 198.18.0.0/15\n", {{"198.18.0.1", "198.19.255.254"}}},
        {"10.1.2.3/8", {{"10.0.0.1", "10.255.255.254"}}},
        {"198.18.7.9/32", {{"198.18.7.9", "198.18.7.9"}}},
        {"198.18.7.9/30", {{"198.18.7.9", "198.18.7.10"}}},
        {"198.18.7.9/20", {{"198.18.0.1", "198.18.15.254"}}},
        {"198.18.0.0/7", std::nullopt},
        {"198.18.0.0/33", std::nullopt},
        {"198.18.0.0/", std::nullopt},
        {"198.18.0.0", std::nullopt},
        {"198.18.0/16", std::nullopt},
        {"198.18.0.256/24", std::nullopt},
        {"198.18.0.0.0/24", std::nullopt},
        {"198.18..0/24", std::nullopt},
        {"198.18.0.x/24", std::nullopt},
        {"198.18.0.0/24 junk", std::nullopt},
        {"198.18.0.0/0024", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto pasted = pastedNetwork(c.text);
        ASSERT_EQ(pasted.has_value(), c.range.has_value()) << c.text;
        if (pasted) {
            EXPECT_EQ(dottedText(pasted->range.firstOctets), c.range->first) << c.text;
            EXPECT_EQ(dottedText(pasted->range.lastOctets), c.range->second) << c.text;
        }
    }
}

// A pasted network fills the boxes with its host addresses; a box of octets holds them
// exactly up to a /24, and beyond it leaves out every address whose octet 4 is 0 or 255.
TEST(PastedNetwork, FillsTheHostAddressesOrTheWholeSmallestBlocks)
{
    struct Case
    {
        const char *text;
        const char *first;
        const char *last;
        std::uint64_t hosts;
    };
    const Case cases[] = {
        {"198.18.0.0/24", "198.18.0.1", "198.18.0.254", 254},
        {"198.18.0.77/24", "198.18.0.1", "198.18.0.254", 254},
        {"198.18.7.9/30", "198.18.7.9", "198.18.7.10", 2},
        {"198.18.7.9/31", "198.18.7.8", "198.18.7.9", 2},
        {"198.18.7.9/32", "198.18.7.9", "198.18.7.9", 1},
        {"198.18.0.0/16", "198.18.0.1", "198.18.255.254", 65'534},
        {"10.1.2.3/8", "10.0.0.1", "10.255.255.254", 16'777'214},
    };
    for (const Case &c : cases) {
        const auto pasted = pastedNetwork(c.text);
        ASSERT_TRUE(pasted) << c.text;
        EXPECT_EQ(dottedText(pasted->range.firstOctets), c.first) << c.text;
        EXPECT_EQ(dottedText(pasted->range.lastOctets), c.last) << c.text;
        EXPECT_EQ(pasted->hostAddresses, c.hosts) << c.text;
    }
    EXPECT_FALSE(pastedNetwork("198.18.0.0/7"));
    EXPECT_FALSE(pastedNetwork("198.18.0.1-9"));
}

TEST(DashedRange, TakesTwoAddressesOrAnAddressAndItsLastOctet)
{
    struct Case
    {
        const char *text;
        std::optional<std::pair<std::string, std::string>> range;
    };
    const Case cases[] = {
        {"198.18.0.1-198.18.1.9", {{"198.18.0.1", "198.18.1.9"}}},
        {" 198.18.0.1 - 198.18.1.9\n", {{"198.18.0.1", "198.18.1.9"}}},
        {"198.18.0.1-9", {{"198.18.0.1", "198.18.0.9"}}},
        {"198.18.0.250-198.18.1.5", {{"198.18.0.250", "198.18.1.5"}}}, // the check refuses it
        {"198.18.0.1-256", std::nullopt},
        {"198.18.0.1-1.9", std::nullopt},
        {"198.18.0.1-", std::nullopt},
        {"198.18.0-198.18.0.9", std::nullopt},
        {"198.18.0.1/24", std::nullopt},
        {"198.18.0.1", std::nullopt},
        {"-1.0.0.1", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto range = dashedRange(c.text);
        ASSERT_EQ(range.has_value(), c.range.has_value()) << c.text;
        if (range) {
            EXPECT_EQ(dottedText(range->firstOctets), c.range->first) << c.text;
            EXPECT_EQ(dottedText(range->lastOctets), c.range->second) << c.text;
        }
    }
}

#include "core/range/network_block.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(NetworkBlock, GivesTheFirstAndLastAddressOfThePastedBlock)
{
    struct Case
    {
        const char *text;
        std::optional<std::pair<std::string, std::string>> range;
    };
    const Case cases[] = {
        {"198.18.100.0/24", {{"198.18.100.0", "198.18.100.255"}}},
        {"198.18.100.77/24", {{"198.18.100.0", "198.18.100.255"}}}, // any address of the block
        {" 198.18.0.0/15\n", {{"198.18.0.0", "198.19.255.255"}}},
        {"10.1.2.3/8", {{"10.0.0.0", "10.255.255.255"}}},
        {"198.18.7.9/32", {{"198.18.7.9", "198.18.7.9"}}},
        {"198.18.7.9/30", {{"198.18.7.8", "198.18.7.11"}}},
        {"198.18.7.9/20", {{"198.18.0.0", "198.18.15.255"}}},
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
        const auto range = networkBlock(c.text);
        ASSERT_EQ(range.has_value(), c.range.has_value()) << c.text;
        if (range) {
            EXPECT_EQ(dottedText(range->StartOctet), c.range->first) << c.text;
            EXPECT_EQ(dottedText(range->EndOctet), c.range->second) << c.text;
        }
    }
}

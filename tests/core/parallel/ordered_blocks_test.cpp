#include "core/parallel/ordered_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> released(OrderedBlocks &blocks)
{
    std::vector<std::string> hosts;
    blocks.release([&](const SweepBlock &block) { hosts.push_back(block.host); });
    return hosts;
}

} // namespace

// Blocks settle in any order but show in range order, each once.
TEST(OrderedBlocks, ReleasesInRangeOrder)
{
    OrderedBlocks blocks;
    const auto first = blocks.add("10.0.0.1");
    const auto second = blocks.add("10.0.0.2");
    const auto third = blocks.add("10.0.0.3");
    blocks.at(third).echoSettled = true;
    blocks.at(second).echoSettled = true;
    EXPECT_EQ(released(blocks), std::vector<std::string>{});
    blocks.at(first).echoSettled = true;
    EXPECT_EQ(released(blocks), (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    EXPECT_TRUE(blocks.empty());
    EXPECT_EQ(blocks.add("10.0.0.4"), third + 1);
}

// A slow name holds up only the blocks after it; what is before it shows at once.
TEST(OrderedBlocks, ASlowNameHoldsOnlyWhatFollows)
{
    OrderedBlocks blocks;
    const auto first = blocks.add("10.0.0.1");
    const auto named = blocks.add("10.0.0.2");
    const auto after = blocks.add("10.0.0.3");
    blocks.at(first).echoSettled = true;
    blocks.at(named).echoSettled = true;
    blocks.at(named).namePending = true;
    blocks.at(after).echoSettled = true;
    EXPECT_FALSE(blocks.frontWaitsForName());
    EXPECT_EQ(released(blocks), std::vector<std::string>{"10.0.0.1"});
    EXPECT_TRUE(blocks.frontWaitsForName());
    EXPECT_EQ(blocks.size(), 2u);

    blocks.at(named).found.name = "two.example";
    blocks.at(named).namePending = false;
    EXPECT_EQ(released(blocks), (std::vector<std::string>{"10.0.0.2", "10.0.0.3"}));
    EXPECT_FALSE(blocks.frontWaitsForName());
}

#include "core/parallel/neighbour_slots.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

using Clock = NeighbourSlots::Clock;
using std::chrono::milliseconds;

const Clock::time_point Start{};

} // namespace

// No more echoes to unresolved neighbours than the budget; each slot frees itself when its
// entry's resolution would have given up, oldest first.
TEST(NeighbourSlots, HoldAtMostTheBudgetForOneLifetime)
{
    NeighbourSlots slots(2, milliseconds(3000));
    EXPECT_EQ(slots.nextFreeAt(), Clock::time_point::max());
    slots.take(Start);
    slots.take(Start + milliseconds(10));
    EXPECT_FALSE(slots.available());
    EXPECT_EQ(slots.nextFreeAt(), Start + milliseconds(3000));

    slots.expire(Start + milliseconds(2999));
    EXPECT_FALSE(slots.available());
    slots.expire(Start + milliseconds(3000));
    EXPECT_TRUE(slots.available());
    EXPECT_EQ(slots.held(), 1u);
    EXPECT_EQ(slots.nextFreeAt(), Start + milliseconds(3010));
}

// An answer completes the entry at once: its slot frees, once, and a slot already expired is
// left alone.
TEST(NeighbourSlots, AnAnswerReleasesItsSlot)
{
    NeighbourSlots slots(2, milliseconds(3000));
    const std::uint64_t first = slots.take(Start);
    const std::uint64_t second = slots.take(Start + milliseconds(10));
    slots.release(second);
    slots.release(second);
    EXPECT_EQ(slots.held(), 1u);
    EXPECT_EQ(slots.nextFreeAt(), Start + milliseconds(3000)); // the first one's

    slots.expire(Start + milliseconds(3000));
    EXPECT_EQ(slots.held(), 0u);
    slots.release(first); // gone already
    const std::uint64_t third = slots.take(Start + milliseconds(4000));
    EXPECT_GT(third, second);
    EXPECT_EQ(slots.held(), 1u);
}

// A budget of 0 read from an odd neighbour table still lets one echo go at a time.
TEST(NeighbourSlots, ABudgetOfNothingStillLetsOneGo)
{
    NeighbourSlots slots(0, milliseconds(3000));
    EXPECT_TRUE(slots.available());
    slots.take(Start);
    EXPECT_FALSE(slots.available());
}

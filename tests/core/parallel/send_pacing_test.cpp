#include "core/parallel/send_pacing.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = SendPacing::Clock;
using std::chrono::milliseconds;

const Clock::time_point Start{};

// How many echoes may go now, taking them all.
int takeAll(SendPacing &pacing)
{
    int taken = 0;
    while (pacing.take())
        ++taken;
    return taken;
}

} // namespace

// The bucket starts full, refills at the rate, and never holds more than its burst, however
// long the sweep slept.
TEST(SendPacing, RefillsAtTheRateUpToTheBurst)
{
    SendPacing pacing(Start, 5000.0);
    EXPECT_EQ(takeAll(pacing), 50);
    pacing.refill(Start + milliseconds(1));
    EXPECT_EQ(takeAll(pacing), 5);
    EXPECT_GT(pacing.nextSendAt(), Start + std::chrono::microseconds(1190));
    EXPECT_LE(pacing.nextSendAt(), Start + std::chrono::microseconds(1200));
    pacing.refill(Start + std::chrono::seconds(10));
    EXPECT_EQ(takeAll(pacing), 50);
}

// A refusal empties the bucket, holds every echo for a moment and halves the rate, never
// below the lowest; quiet time brings the rate back a tenth at a time, never above where it
// started.
TEST(SendPacing, BacksOffOnARefusalAndRecoversWhenQuiet)
{
    SendPacing pacing(Start, 5000.0);
    pacing.backOff(Start);
    EXPECT_EQ(pacing.rate(), 2500.0);
    pacing.refill(Start + milliseconds(1));
    EXPECT_FALSE(pacing.take()); // held, though a token has come
    EXPECT_EQ(pacing.nextSendAt(), Start + milliseconds(2));
    pacing.refill(Start + milliseconds(2));
    EXPECT_TRUE(pacing.take());

    Clock::time_point now = Start;
    for (int refusal = 0; refusal < 20; ++refusal)
        pacing.backOff(now += milliseconds(1));
    EXPECT_EQ(pacing.rate(), SendPacing::LowestRate);

    pacing.refill(now + milliseconds(5)); // not yet quiet long enough
    EXPECT_EQ(pacing.rate(), SendPacing::LowestRate);
    pacing.refill(now + milliseconds(10));
    EXPECT_DOUBLE_EQ(pacing.rate(), SendPacing::LowestRate * 1.1);
    for (int quiet = 2; quiet < 200; ++quiet)
        pacing.refill(now + milliseconds(10 * quiet));
    EXPECT_EQ(pacing.rate(), 5000.0);
}

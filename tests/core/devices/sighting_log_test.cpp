#include "core/devices/sighting_log.h"

#include <gtest/gtest.h>

// Rounds that find a device as before lengthen its span; a change opens another; a device
// that comes and goes for hours keeps only its latest spans.
TEST(SightingLog, GrowsWithChangesUpToALimitPerDevice)
{
    SightingLog log;
    log.seen(0, 10, DeviceState::AnswersPing, 100);
    log.seen(0, 10, DeviceState::AnswersPing, 160);
    log.seen(1, 20, DeviceState::AnswersOnlyArp, 160);
    log.seen(0, 11, DeviceState::Moved, 220);
    auto spans = log.sightings();
    ASSERT_EQ(spans.size(), 3U);
    EXPECT_EQ(spans[0].firstSeen, 100);
    EXPECT_EQ(spans[0].lastSeen, 160);
    EXPECT_EQ(spans[1].address, 11U);
    EXPECT_EQ(spans[1].state, DeviceState::Moved);
    EXPECT_EQ(spans[2].device, 1U);

    for (int round = 0; round < 500; ++round)
        log.seen(1, 20, round % 2 ? DeviceState::Gone : DeviceState::AnswersPing, 300 + round);
    spans = log.sightings();
    ASSERT_EQ(spans.size(), 2 + SightingLog::SpansKept);
    EXPECT_EQ(spans.back().firstSeen, 799);
    EXPECT_EQ(spans.back().state, DeviceState::Gone);
}

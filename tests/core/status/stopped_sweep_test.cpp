#include "core/status/stopped_sweep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

using namespace std::chrono_literals;

namespace {

SweepProgress::Reading stoppedAt(SweepProgress::Duration lastDoneAt, SweepProgress::Duration now)
{
    SweepProgress::Reading reading;
    reading.started = true;
    reading.done = 1;
    reading.lastDoneAt = lastDoneAt;
    reading.now = now;
    return reading;
}

} // namespace

// The wait told is what is left of the echo under way's time-out, in whole seconds.
TEST(StoppedSweep, TellsWhatIsLeftOfTheEchoUnderWay)
{
    const struct
    {
        const char *name;
        SweepProgress::Reading reading;
        std::int32_t timeoutMs;
        const char *text;
    } cases[] = {
        {"a second into a 10 s time-out", stoppedAt(2s, 3s), 10'000,
         "Finishing the stopped sweep's last echo, up to 9 s"},
        {"the worker not yet at its first address",
         {},
         5'000,
         "Finishing the stopped sweep's last echo, up to 5 s"},
        {"the time-out just over", stoppedAt(0s, 10'200ms), 10'000,
         "Finishing the stopped sweep's last echo, up to 1 s"},
        {"no time-out", stoppedAt(0s, 1s), 0, "Finishing the stopped sweep's last echo, up to 1 s"},
        {"the largest time-out", stoppedAt(0s, 0s), std::numeric_limits<std::int32_t>::max(),
         "Finishing the stopped sweep's last echo, up to 2,147,484 s"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(finishingStoppedText(secondsUntilStoppedEchoEnds(c.reading, c.timeoutMs)),
                  c.text);
    }
}

#include "core/probe_link/probe_messages.h"
#include "core/probe_link/wire.h"
#include "core/sweep/handover_queue.h"
#include "core/sweep/sweep_progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

using namespace probe_link;

// A sweep where every address is an error, or every one answers, at full speed, read as the
// probe reads its progress for the window: every reading is one the window's reader takes,
// and no count goes back. An error or an answer is counted before its address is done, so a
// reading taken between the two would show more of them than done, which the window refuses,
// and then it ends the probe.
TEST(SweepProgress, EveryReadingUnderWayIsOneTheWindowTakes)
{
    constexpr std::uint64_t Addresses = 200'000;
    for (const bool answering : {false, true}) {
        SCOPED_TRACE(answering ? "every address answers" : "every address is an error");
        SweepProgress progress;
        HandOverQueue queue;
        progress.begin();
        std::atomic<bool> workerDone{false};
        std::thread worker([&] {
            for (std::uint64_t n = 0; n < Addresses; ++n) {
                progress.echoSent();
                // As the sequential worker does: the error and its log line, then the address.
                if (!answering) {
                    const std::string line = "ICMP: Error: Cannot send an echo request to 198.18." +
                                             std::to_string(n % 256) + ".1: Permission denied.";
                    progress.addressFailed(line);
                    queue.push(handover::LogLine{line});
                }
                progress.addressDone(answering);
                if (n % 1024 == 0)
                    queue.takeAll();
            }
            workerDone.store(true);
        });
        ProgressMessage seen;
        std::uint64_t readings = 0;
        std::uint64_t refused = 0;
        std::uint64_t wentBack = 0;
        while (!workerDone.load() || readings == 0) {
            const ProgressMessage now = progress.read();
            wire::FrameReader reader(LargestReportFrame);
            reader.feed(encodeFromProbe(now));
            const auto read = reader.next();
            ASSERT_TRUE(read);
            if (!decodeFromProbe(*read))
                ++refused;
            if (now.done < seen.done || now.errors < seen.errors || now.answered < seen.answered ||
                now.sent < seen.sent)
                ++wentBack;
            seen = now;
            ++readings;
        }
        worker.join();
        EXPECT_EQ(refused, 0u) << "of " << readings << " readings";
        EXPECT_EQ(wentBack, 0u) << "of " << readings << " readings";
        const SweepProgress::Reading last = progress.read();
        EXPECT_EQ(last.done, Addresses);
        EXPECT_EQ(last.errors, answering ? 0 : Addresses);
        EXPECT_EQ(last.answered, answering ? Addresses : 0);
    }
}

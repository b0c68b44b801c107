#include "core/session/sweep_session.h"

#include "tests/core/change_log.h"
#include "tests/core/held_threads.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

AddressRange rangeOf(const char *first, const char *last)
{
    const auto range = parseAddressRange(first, last);
    EXPECT_TRUE(range);
    return range.value_or(AddressRange{});
}

NeighbourLookups fixedLookups(const std::string &mac, const std::string &name)
{
    return {[mac](std::string &address) {
                address = mac;
                return true;
            },
            [name](const std::string &) { return name; }};
}

} // namespace

// Without a thread the window stays sweeping until Stop, as it always has; nothing runs,
// and the status line's progress does not wait for a worker that never came.
TEST(SweepSession, WhenNoThreadCanStartNothingRunsAndTheSweepWaitsForStop)
{
    HeldThreads held;
    held.failToStart = true;
    SweepSession session(held.starter());
    for (const auto engine : {SweepSession::Engine::Sequential, SweepSession::Engine::Parallel}) {
        auto progress = std::make_shared<SweepProgress>();
        EXPECT_FALSE(session.startSweep(rangeOf("127.0.0.1", "127.0.0.3"), engine, progress));
        EXPECT_TRUE(progress->read().finished);
        EXPECT_TRUE(session.isSweeping());
        session.stop();
        EXPECT_FALSE(session.isSweeping());
    }
    bool ended = false;
    EXPECT_FALSE(
        session.startPingHost("127.0.0.1", "first", [&](std::exception_ptr) { ended = true; }));
    EXPECT_FALSE(ended);
    EXPECT_TRUE(session.handOver().takeAll().empty());
}

// Each worker keeps the token of its own sweep: one that was stopped before it came to its
// first address sends nothing, and neither ends nor lowers the sweep started after it.
// (The held workers run in the order they were started, as the session's threads do.)
TEST(SweepSession, AStoppedSweepsWorkerLeavesTheNextSweepAlone)
{
    HeldThreads held;
    SweepSession session(held.starter());
    auto stoppedProgress = std::make_shared<SweepProgress>();
    ASSERT_TRUE(session.startSweep(rangeOf("127.0.0.1", "127.0.0.3"),
                                   SweepSession::Engine::Sequential, stoppedProgress));
    session.stop();
    ASSERT_TRUE(
        session.startSweep(rangeOf("127.0.0.1", "127.0.0.3"), SweepSession::Engine::Sequential));
    ASSERT_EQ(held.workers.size(), 2u);

    held.workers[0]();
    EXPECT_TRUE(session.handOver().takeAll().empty());
    EXPECT_TRUE(session.isSweeping());
    const SweepProgress::Reading stopped = stoppedProgress->read();
    EXPECT_TRUE(stopped.finished);
    EXPECT_EQ(stopped.done, 0u);

    // Stopped too before it began, the next one ends as quietly.
    session.stop();
    held.workers[1]();
    EXPECT_TRUE(session.handOver().takeAll().empty());
    EXPECT_FALSE(session.isSweeping());
}

// The session's reply handler serves its own echo client, with its options and the lookups
// it was given.
TEST(SweepSession, RepliesOfItsClientBecomeRowsAsItsOptionsSay)
{
    SweepSession session(SweepThreads::defaultStarter,
                         fixedLookups("02-1A-2B-3C-4D-5E", "echo-host.lab.test"));
    const EchoReply reply{76, "198.18.0.2", 0, 3};
    session.client().onReply(reply);
    session.setRetrieveMac(false);
    session.client().onReply(reply);

    std::vector<std::string> rows; // the table's part of what was handed over
    for (auto &text : describe(session.handOver().takeAll()))
        if (!text.starts_with("log:"))
            rows.push_back(std::move(text));
    const std::vector<std::string> expected = {
        "row:198.18.0.2", "mac:02-1A-2B-3C-4D-5E",   "name:echo-host.lab.test", "row:198.18.0.2",
        "mac:n/a",        "name:echo-host.lab.test",
    };
    EXPECT_EQ(rows, expected);
}

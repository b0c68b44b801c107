#include "core/session/sweep_session.h"

#include "tests/core/change_log.h"
#include "tests/lab/lab_hosts.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class SweepSessionLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!lab::present())
            GTEST_SKIP() << "needs the network lab";
        session.setRetrieveMac(false);
        session.setRetrieveHostName(false);
    }

    SweepSession session;
};

} // namespace

// The sequential engine echoes through the session's client; the parallel one has a socket
// of its own and tells its pace to the status line. Either goes through the whole range
// and ends the sweep.
TEST_F(SweepSessionLab, SweepsWithTheEngineItIsAskedFor)
{
    struct Case
    {
        SweepSession::Engine engine;
        std::string lastHostOfTheClient;
        bool paceTold;
    };
    for (const Case &c : {Case{SweepSession::Engine::Parallel, "", true},
                          Case{SweepSession::Engine::Sequential, "127.0.0.3", false}}) {
        SCOPED_TRACE(c.paceTold ? "parallel" : "sequential");
        const auto range = parseAddressRange("127.0.0.1", "127.0.0.3");
        ASSERT_TRUE(range);
        auto progress = std::make_shared<SweepProgress>();
        ASSERT_TRUE(session.startSweep(*range, c.engine, progress));
        session.waitForWorkers();

        const SweepProgress::Reading reading = progress->read();
        EXPECT_TRUE(reading.finished);
        EXPECT_EQ(reading.done, 3u);
        EXPECT_EQ(reading.answered, 3u);
        EXPECT_EQ(reading.addressesPerSecond > 0, c.paceTold);
        EXPECT_EQ(session.client().lastTarget(), c.lastHostOfTheClient);
        const auto seen = describe(session.handOver().takeAll());
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), "log:ICMP: Sending:56 bytes to (127.0.0.1)");
        EXPECT_EQ(seen.back(), "ended");
        EXPECT_FALSE(session.isSweeping());
    }
}

// "Ping Host": its first line, then the echo and its reply handling; the end comes with the
// error that ended the echo, if any.
TEST_F(SweepSessionLab, PingHostHandsOverItsLinesAndThenItsEnd)
{
    struct Case
    {
        std::string host;
        std::vector<std::string> lines;
        std::string failure;
    };
    for (const Case &c : {
             Case{lab::EchoHost,
                  {"log:first", "log:ICMP: Received 76 bytes from 198.18.0.2", "row:198.18.0.2",
                   "mac:n/a", "name:n/a"},
                  ""},
             Case{"nowhere.lab.test", {"log:first"}, cannotResolveText("nowhere.lab.test")},
         }) {
        SCOPED_TRACE(c.host);
        std::promise<std::string> ended;
        ASSERT_TRUE(session.startPingHost(c.host, "first", [&ended](std::exception_ptr failure) {
            try {
                if (failure)
                    std::rethrow_exception(failure);
                ended.set_value("");
            } catch (const std::exception &error) {
                ended.set_value(error.what());
            }
        }));
        EXPECT_EQ(ended.get_future().get(), c.failure);
        session.waitForWorkers();
        auto seen = describe(session.handOver().takeAll());
        if (seen.size() > 1) // the round-trip time may be anything
            seen[1] = seen[1].substr(0, seen[1].find(" in "));
        EXPECT_EQ(seen, c.lines);
    }
}

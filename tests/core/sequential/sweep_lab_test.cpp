#include "core/session/sweep_session.h"

#include "tests/core/change_log.h"
#include "tests/lab/lab_hosts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// A session as the main window has one, without the window.
class SweepFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!lab::present())
            GTEST_SKIP() << "needs the network lab";
        session.setRetrieveMac(false);
        session.setRetrieveHostName(false);
    }

    bool startSweep(const char *first, const char *last)
    {
        const auto range = parseAddressRange(first, last);
        EXPECT_TRUE(range);
        return session.startSweep(*range, SweepSession::Engine::Sequential);
    }

    // Waits (bounded) until the handed-over changes hold a line, keeping what it took.
    bool waitForLine(const std::string &line)
    {
        for (int i = 0; i < 500; ++i) {
            for (auto &text : describe(queue.takeAll()))
                seen_.push_back(std::move(text));
            if (std::find(seen_.begin(), seen_.end(), "log:" + line) != seen_.end())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::vector<std::string> finish()
    {
        session.waitForWorkers();
        for (auto &text : describe(queue.takeAll()))
            seen_.push_back(std::move(text));
        return seen_;
    }

    SweepSession session;
    HandOverOutlet queue = session.handOver();
    std::vector<std::string> seen_;
};

std::vector<std::string> sendingLines(const std::vector<std::string> &seen)
{
    std::vector<std::string> lines;
    for (const auto &text : seen)
        if (text.starts_with("log:ICMP: Sending:"))
            lines.push_back(text.substr(4));
    return lines;
}

} // namespace

TEST_F(SweepFixture, WalksTheBoxOfOctetsOneEchoAfterTheOther)
{
    ASSERT_TRUE(startSweep("127.0.0.5", "127.0.1.9"));
    const auto seen = finish();

    std::vector<std::string> addresses;
    std::vector<std::string> expected;
    for (const char *octets :
         {"0.5", "0.6", "0.7", "0.8", "0.9", "1.5", "1.6", "1.7", "1.8", "1.9"}) {
        addresses.push_back(std::string("127.0.") + octets);
        expected.push_back("ICMP: Sending:56 bytes to (" + addresses.back() + ")");
    }
    EXPECT_EQ(sendingLines(seen), expected);

    // Each address: its sending line, then its reply, row and cells, before the next one.
    ASSERT_EQ(seen.size(), 10u * 5 + 1);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_TRUE(
            seen[i * 5 + 1].starts_with("log:ICMP: Received 76 bytes from " + addresses[i]));
        EXPECT_EQ(seen[i * 5 + 2], "row:" + addresses[i]);
        EXPECT_EQ(seen[i * 5 + 3], "mac:n/a");
        EXPECT_EQ(seen[i * 5 + 4], "name:n/a");
    }
    EXPECT_EQ(seen.back(), "ended");
    EXPECT_FALSE(session.isSweeping());
}

TEST_F(SweepFixture, AnAddressThatCannotBeEchoedIsLoggedAndTheSweepGoesOn)
{
    ASSERT_TRUE(startSweep("127.0.0.255", "127.0.0.256"));
    const auto seen = finish();
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen[0], "log:ICMP: Sending:56 bytes to (127.0.0.255)");
    EXPECT_EQ(seen[4], "name:n/a");
    EXPECT_EQ(seen[5], "log:ICMP: Sending:56 bytes to (127.0.0.256)");
    EXPECT_TRUE(seen[6].starts_with("log:ICMP: Error: ")) << seen[6];
    EXPECT_TRUE(seen[6].ends_with("Host not found.")) << seen[6];
    EXPECT_EQ(seen[7], "ended");
}

TEST_F(SweepFixture, StopLetsTheEchoUnderWayFinishAndSendsNothingMore)
{
    session.setTimeout(2000);
    ASSERT_TRUE(startSweep(lab::SilentHost, "198.18.0.4"));
    ASSERT_TRUE(waitForLine("ICMP: Sending:56 bytes to (198.18.0.3)"));
    session.stop();
    const auto seen = finish();
    EXPECT_EQ(seen, (std::vector<std::string>{"log:ICMP: Sending:56 bytes to (198.18.0.3)",
                                              "log:ICMP: Cannot ping host: Status = 0"}));
}

TEST_F(SweepFixture, ASweepStartedRightAfterStopWaitsForTheStoppedOne)
{
    session.setTimeout(2000);
    ASSERT_TRUE(startSweep(lab::SilentHost, "198.18.0.4"));
    ASSERT_TRUE(waitForLine("ICMP: Sending:56 bytes to (198.18.0.3)"));
    session.stop();
    ASSERT_TRUE(startSweep("127.0.0.1", "127.0.0.1"));
    const auto seen = finish();

    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen[1], "log:ICMP: Cannot ping host: Status = 0"); // the stopped sweep's last
    EXPECT_EQ(seen[2], "log:ICMP: Sending:56 bytes to (127.0.0.1)");
    EXPECT_EQ(seen[7], "ended"); // only the new sweep ends, once
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "ended"), 1);
    EXPECT_FALSE(session.isSweeping());
}

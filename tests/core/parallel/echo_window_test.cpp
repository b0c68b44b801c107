#include "core/parallel/echo_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using Clock = EchoWindow::Clock;
using std::chrono::milliseconds;

const Clock::time_point Start{};

// Adds an echo sent at sent, with a time-out of one second, for the block of that number.
std::uint16_t send(EchoWindow &window, Clock::time_point sent, std::uint64_t block)
{
    const std::uint16_t sequence = window.nextSequence();
    EchoInFlight echo;
    echo.sent = sent;
    echo.deadline = sent + milliseconds(1000);
    echo.block = block;
    window.add(echo);
    return sequence;
}

std::vector<std::uint64_t> expireAt(EchoWindow &window, Clock::time_point now)
{
    std::vector<std::uint64_t> timedOut;
    window.expire(now, [&](EchoInFlight &echo) { timedOut.push_back(echo.block); });
    return timedOut;
}

} // namespace

// A reply finds the unsettled echo of its sequence number, and nothing once it is settled
// or when no echo in flight carries that number.
TEST(EchoWindow, FindsOnlyAnUnsettledEchoInFlight)
{
    EchoWindow window;
    const std::uint16_t first = send(window, Start, 0);
    const std::uint16_t second = send(window, Start, 1);
    ASSERT_NE(window.find(second), nullptr);
    EXPECT_EQ(window.find(second)->block, 1u);
    window.find(second)->settled = true;
    EXPECT_EQ(window.find(second), nullptr);
    EXPECT_EQ(window.find(static_cast<std::uint16_t>(second + 1)), nullptr);
    EXPECT_EQ(window.find(static_cast<std::uint16_t>(first - 1)), nullptr);
}

// Echoes time out in the order sent, each once, only after their deadline; answered ones
// leave without timing out, and the next deadline is the oldest unsettled echo's.
TEST(EchoWindow, ExpiresEachEchoOnceAfterItsDeadline)
{
    EchoWindow window;
    send(window, Start, 0);
    const std::uint16_t answered = send(window, Start + milliseconds(10), 1);
    send(window, Start + milliseconds(20), 2);
    window.find(answered)->settled = true;

    EXPECT_EQ(window.nextDeadline(), Start + milliseconds(1000));
    EXPECT_EQ(expireAt(window, Start + milliseconds(1000)), std::vector<std::uint64_t>{});
    EXPECT_EQ(expireAt(window, Start + milliseconds(1015)), std::vector<std::uint64_t>{0});
    EXPECT_EQ(window.nextDeadline(), Start + milliseconds(1020));
    EXPECT_EQ(window.size(), 1u);
    EXPECT_EQ(expireAt(window, Start + milliseconds(5000)), std::vector<std::uint64_t>{2});
    EXPECT_EQ(expireAt(window, Start + milliseconds(6000)), std::vector<std::uint64_t>{});
    EXPECT_TRUE(window.empty());
    EXPECT_EQ(window.nextDeadline(), std::nullopt);
}

// Sequence numbers wrap from 65,535 to 0; echoes on both sides of the wrap are still found.
TEST(EchoWindow, FindsEchoesAcrossTheSequenceWrap)
{
    EchoWindow window;
    Clock::time_point now = Start;
    for (std::uint64_t block = 0; block < 65534; ++block) {
        send(window, now, block);
        now += milliseconds(2000);
        expireAt(window, now);
    }
    EXPECT_TRUE(window.empty());
    const std::uint16_t beforeWrap = send(window, now, 1);
    const std::uint16_t last = send(window, now, 2);
    const std::uint16_t wrapped = send(window, now, 3);
    EXPECT_EQ(beforeWrap, 65534);
    EXPECT_EQ(last, 65535);
    EXPECT_EQ(wrapped, 0);
    ASSERT_NE(window.find(wrapped), nullptr);
    EXPECT_EQ(window.find(wrapped)->block, 3u);
    ASSERT_NE(window.find(last), nullptr);
    EXPECT_EQ(window.find(last)->block, 2u);
    EXPECT_EQ(window.find(1), nullptr);
}

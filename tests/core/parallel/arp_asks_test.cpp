#include "core/parallel/arp_asks.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Clock = ArpAsks::Clock;
using std::chrono::milliseconds;

in_addr address(const char *text)
{
    in_addr value{};
    inet_pton(AF_INET, text, &value);
    return value;
}

ArpAsk askedAt(Clock::time_point sent, milliseconds timeout, const char *target = "198.18.0.4")
{
    ArpAsk ask;
    ask.target = address(target);
    ask.firstSent = sent;
    ask.deadline = sent + timeout;
    return ask;
}

// How many requests go out for one unanswered address, each as soon as it is due, each due a
// retry time after the last; the link shows loss at lossAtMs (0: before the first request) and
// drops frames at dropsAtMs when those are not negative.
int requestsFor(milliseconds timeout, milliseconds retryAfter, int mostRequests, int lossAtMs,
                int dropsAtMs)
{
    const Clock::time_point start{};
    ArpAsks asks(mostRequests, 10);
    if (lossAtMs == 0)
        asks.lossSeenOn(0, start); // lossy from the start
    asks.add(askedAt(start, timeout), retryAfter);
    for (Clock::time_point now = start; now <= start + timeout; now += milliseconds(10)) {
        if (lossAtMs > 0 && now == start + milliseconds(lossAtMs))
            asks.lossSeenOn(0, now);
        if (dropsAtMs >= 0 && now == start + milliseconds(dropsAtMs))
            asks.dropsSeenOn(0, now);
        if (ArpAsk *due = asks.dueForRequest(now))
            asks.requestSent(*due, now, retryAfter);
    }
    return asks.waitingFor(address("198.18.0.4"))->requestsSent;
}

} // namespace

// A link that has shown no loss asks once. Once it shows loss, a request goes out again a
// retry time after the last within the time-out, never more than allowed, always the first,
// at once for an address that had asked all it could; after drops on its link up to ten.
TEST(ArpAsks, AsksAgainWithinTheTimeOutOnceTheLinkShowsLoss)
{
    struct Case
    {
        int timeoutMs;
        int retryAfterMs;
        int mostRequests;
        int lossAtMs;
        int dropsAtMs;
        int requests;
    };
    for (const Case &c : {
             Case{1000, 100, 2, -1, -1, 1},   // no loss seen: once
             Case{1000, 100, 2, 0, -1, 2},    // lossy from the start: twice
             Case{1000, 100, 2, 500, -1, 2},  // loss shows later: the second at once
             Case{1000, 100, 2, 1000, -1, 1}, // loss shows at the deadline
             Case{150, 200, 2, 0, -1, 1},     // a retry after the deadline does not go
             Case{10000, 20, 1, 0, -1, 1},    // one allowed
             Case{1000, 20, 2, -1, 0, 10},    // drops from the start: ten
             Case{1000, 250, 2, -1, 0, 5},    // again at once, then as many as fit
             Case{1000, 100, 2, 0, 500, 7},   // asked twice, then drops: again at once
             Case{1000, 100, 2, -1, 500, 6},  // asked once, then drops: again at once
             Case{1000, 100, 2, 0, 990, 3},   // once more before the deadline
         }) {
        SCOPED_TRACE(testing::Message()
                     << c.timeoutMs << " ms, retry " << c.retryAfterMs << " ms, loss at "
                     << c.lossAtMs << " ms, drops at " << c.dropsAtMs << " ms");
        EXPECT_EQ(requestsFor(milliseconds(c.timeoutMs), milliseconds(c.retryAfterMs),
                              c.mostRequests, c.lossAtMs, c.dropsAtMs),
                  c.requests);
    }
}

// An answered address waits for no reply and gets no request more; at its deadline only the
// unanswered ones time out, oldest first.
TEST(ArpAsks, OnlyUnansweredAddressesTimeOutAtTheirDeadline)
{
    const Clock::time_point start{};
    const milliseconds retryAfter(1000);
    ArpAsks asks(3, 10);
    asks.lossSeenOn(0, start);
    asks.add(askedAt(start, milliseconds(2000), "198.18.0.2"), retryAfter);
    asks.add(askedAt(start + milliseconds(1), milliseconds(2000), "198.18.0.3"), retryAfter);
    asks.add(askedAt(start + milliseconds(2), milliseconds(2000), "198.18.0.4"), retryAfter);
    asks.answer(*asks.waitingFor(address("198.18.0.3")));
    EXPECT_EQ(asks.waitingFor(address("198.18.0.3")), nullptr) << "the first reply counts";
    EXPECT_EQ(asks.waitingFor(address("198.18.0.9")), nullptr) << "never asked";

    ArpAsk *due = asks.dueForRequest(start + milliseconds(1001));
    ASSERT_NE(due, nullptr);
    EXPECT_EQ(due->target.s_addr, address("198.18.0.2").s_addr);
    asks.requestSent(*due, start + milliseconds(1001), retryAfter);
    EXPECT_EQ(asks.dueForRequest(start + milliseconds(1001)), nullptr) << "the answered one";
    EXPECT_EQ(asks.dueForRequest(start + milliseconds(1002))->target.s_addr,
              address("198.18.0.4").s_addr);

    std::vector<std::uint32_t> timedOut;
    const auto collect = [&](ArpAsk &ask) { timedOut.push_back(ask.target.s_addr); };
    asks.expire(start + milliseconds(2000), collect);
    EXPECT_TRUE(timedOut.empty()) << "a deadline is still within its time-out";
    asks.expire(start + milliseconds(2003), collect);
    EXPECT_EQ(timedOut, (std::vector<std::uint32_t>{address("198.18.0.2").s_addr,
                                                    address("198.18.0.4").s_addr}));
    EXPECT_TRUE(asks.empty());
    EXPECT_EQ(asks.nextEventAt(), Clock::time_point::max());
}

// Once every address asked has answered, nothing is left to wait for, though the asks stay
// until their deadlines; a second reply for the same address changes nothing.
TEST(ArpAsks, AllAnsweredLeavesNothingToWaitFor)
{
    const Clock::time_point start{};
    const milliseconds retryAfter(100);
    ArpAsks asks(3, 10);
    EXPECT_FALSE(asks.waiting());
    asks.add(askedAt(start, milliseconds(1000), "198.18.0.2"), retryAfter);
    asks.add(askedAt(start, milliseconds(1000), "198.18.0.3"), retryAfter);
    ArpAsk &first = *asks.waitingFor(address("198.18.0.2"));
    asks.answer(first);
    asks.answer(first);
    EXPECT_TRUE(asks.waiting());
    asks.answer(*asks.waitingFor(address("198.18.0.3")));
    EXPECT_FALSE(asks.waiting());
    EXPECT_FALSE(asks.empty());
    asks.add(askedAt(start + milliseconds(5), milliseconds(1000), "198.18.0.4"), retryAfter);
    asks.expire(start + milliseconds(1006), [](ArpAsk &) {});
    EXPECT_FALSE(asks.waiting()) << "timed out";
}

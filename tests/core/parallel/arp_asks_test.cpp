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

// How many requests go out for one unanswered address, each as soon as it is due.
int requestsFor(milliseconds timeout, int mostRequests)
{
    const Clock::time_point start{};
    ArpAsks asks(mostRequests, milliseconds(1000));
    asks.add(askedAt(start, timeout));
    for (Clock::time_point now = start; now <= start + timeout; now += milliseconds(10))
        if (ArpAsk *due = asks.dueForRequest(now))
            asks.requestSent(*due, now);
    return asks.waitingFor(address("198.18.0.4"))->requestsSent;
}

} // namespace

// As many requests as the kernel sends within the time-out, one a retransmission time, never
// more than its probes, and always the first.
TEST(ArpAsks, SendsAsManyRequestsAsTheKernelWithinTheTimeOut)
{
    struct Case
    {
        int timeoutMs;
        int mostRequests;
        int requests;
    };
    for (const Case &c : {Case{200, 3, 1}, Case{1000, 3, 1}, Case{1001, 3, 2}, Case{2500, 3, 3},
                          Case{10000, 3, 3}, Case{10000, 1, 1}}) {
        SCOPED_TRACE(c.timeoutMs);
        EXPECT_EQ(requestsFor(milliseconds(c.timeoutMs), c.mostRequests), c.requests);
    }
}

// An answered address waits for no reply and gets no request more; at its deadline only the
// unanswered ones time out, oldest first.
TEST(ArpAsks, OnlyUnansweredAddressesTimeOutAtTheirDeadline)
{
    const Clock::time_point start{};
    ArpAsks asks(3, milliseconds(1000));
    asks.add(askedAt(start, milliseconds(2000), "198.18.0.2"));
    asks.add(askedAt(start + milliseconds(1), milliseconds(2000), "198.18.0.3"));
    asks.add(askedAt(start + milliseconds(2), milliseconds(2000), "198.18.0.4"));
    asks.answer(*asks.waitingFor(address("198.18.0.3")));
    EXPECT_EQ(asks.waitingFor(address("198.18.0.3")), nullptr) << "the first reply counts";
    EXPECT_EQ(asks.waitingFor(address("198.18.0.9")), nullptr) << "never asked";

    ArpAsk *due = asks.dueForRequest(start + milliseconds(1001));
    ASSERT_NE(due, nullptr);
    EXPECT_EQ(due->target.s_addr, address("198.18.0.2").s_addr);
    asks.requestSent(*due, start + milliseconds(1001));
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
    ArpAsks asks(3, milliseconds(1000));
    EXPECT_FALSE(asks.waiting());
    asks.add(askedAt(start, milliseconds(1000), "198.18.0.2"));
    asks.add(askedAt(start, milliseconds(1000), "198.18.0.3"));
    ArpAsk &first = *asks.waitingFor(address("198.18.0.2"));
    asks.answer(first);
    asks.answer(first);
    EXPECT_TRUE(asks.waiting());
    asks.answer(*asks.waitingFor(address("198.18.0.3")));
    EXPECT_FALSE(asks.waiting());
    EXPECT_FALSE(asks.empty());
    asks.add(askedAt(start + milliseconds(5), milliseconds(1000), "198.18.0.4"));
    asks.expire(start + milliseconds(1006), [](ArpAsk &) {});
    EXPECT_FALSE(asks.waiting()) << "timed out";
}

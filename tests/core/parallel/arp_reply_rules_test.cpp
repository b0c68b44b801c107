#include "core/parallel/arp_reply_rules.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Clock = ArpAsk::Clock;
using std::chrono::milliseconds;

in_addr address(const char *text)
{
    in_addr value{};
    inet_pton(AF_INET, text, &value);
    return value;
}

constexpr int Link = 7;
const HardwareAddress Ours{0x02, 0x1a, 0x00, 0x00, 0x00, 0x01};
const HardwareAddress Host{0x02, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
const HardwareAddress Broadcast{0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
const HardwareAddress Multicast{0x01, 0x00, 0x5e, 0x00, 0x00, 0x01};
const HardwareAddress Zero{};
const HardwareAddress OtherCard{0x02, 0x1a, 0x00, 0x00, 0x00, 0x99};

struct Seen
{
    ArpSocket::Frame frame;
    ArpReply reply;
};

// The ask for 198.18.0.2 from 198.18.0.1 on Link, first sent at 0 with a deadline at 1 s,
// and the true reply to it, to our card, at 10 ms; a case changes one thing of it.
ArpAsk theAsk()
{
    ArpAsk ask;
    ask.target = address("198.18.0.2");
    ask.source = address("198.18.0.1");
    ask.link = Link;
    ask.firstSent = Clock::time_point{};
    ask.deadline = ask.firstSent + milliseconds(1000);
    return ask;
}

Seen theTrueReply()
{
    Seen seen;
    seen.frame.interfaceIndex = Link;
    seen.frame.toThisHost = true;
    seen.frame.arrived = Clock::time_point{} + milliseconds(10);
    seen.reply.sender = address("198.18.0.2");
    seen.reply.senderHardware = Host;
    seen.reply.target = address("198.18.0.1");
    seen.reply.targetHardware = Ours;
    return seen;
}

} // namespace

// What the kernel's own ARP takes for an answer is taken, however the target's card is named
// (a broadcast answer, RFC 5227, names zeros or anything there); what is no answer, or names
// a sender card that no host can have, is refused.
TEST(ArpReplyRules, TakesWhatTheKernelTakesAndRefusesWhatNoHostSends)
{
    struct Case
    {
        const char *what;
        std::function<void(Seen &)> change;
        bool answers;
    };
    const Case cases[] = {
        {"the true reply", [](Seen &) {}, true},
        {"target card zero", [](Seen &s) { s.reply.targetHardware = Zero; }, true},
        {"target card broadcast", [](Seen &s) { s.reply.targetHardware = Broadcast; }, true},
        {"target card another's", [](Seen &s) { s.reply.targetHardware = OtherCard; }, true},
        {"at the deadline", [](Seen &s) { s.frame.arrived += milliseconds(990); }, true},
        {"for another card on the segment", [](Seen &s) { s.frame.toThisHost = false; }, false},
        {"on another link", [](Seen &s) { s.frame.interfaceIndex = Link + 1; }, false},
        {"from another address", [](Seen &s) { s.reply.sender = address("198.18.0.3"); }, false},
        {"to another address", [](Seen &s) { s.reply.target = address("198.18.0.9"); }, false},
        {"before the first request", [](Seen &s) { s.frame.arrived -= milliseconds(11); }, false},
        {"after the deadline", [](Seen &s) { s.frame.arrived += milliseconds(991); }, false},
        {"sender card broadcast", [](Seen &s) { s.reply.senderHardware = Broadcast; }, false},
        {"sender card multicast", [](Seen &s) { s.reply.senderHardware = Multicast; }, false},
        {"sender card zero", [](Seen &s) { s.reply.senderHardware = Zero; }, false},
        {"sender card ours", [](Seen &s) { s.reply.senderHardware = Ours; }, false},
    };
    for (const Case &c : cases) {
        Seen seen = theTrueReply();
        c.change(seen);
        EXPECT_EQ(answersAsk(seen.frame, seen.reply, theAsk(), Ours), c.answers) << c.what;
    }
}

#include "core/probe/arp_frame.h"
#include "core/probe/arp_socket.h"

#include "tests/lab/lab_hosts.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <poll.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

in_addr address(const char *text)
{
    in_addr value{};
    inet_pton(AF_INET, text, &value);
    return value;
}

// A reply saying that sender is at senderMac, told to target.
std::array<std::uint8_t, ArpFrameSize> reply(const in_addr &sender, const in_addr &target)
{
    const HardwareAddress senderMac{0x02, 0x1a, 0x00, 0x00, 0x03, 0x02};
    auto frame = buildArpRequest(senderMac, sender, target);
    frame[7] = 2; // the operation: a reply
    return frame;
}

} // namespace

// A storm of announcements, requests and replies to other addresses on the segment, twenty
// thousand at once: none of it takes room in the socket of a link asked by ARP, which drops
// nothing and hands over only the replies to our own address that follow the storm.
TEST(ArpSocketInLab, KeepsOnlyRepliesToOurAddressesThroughAStorm)
{
    if (!lab::present())
        GTEST_SKIP() << "needs the network lab";
    // lab1 is a card of ours whose other end, lab1-end, stays here: what is sent there arrives
    // on lab1 as if from the segment.
    const in_addr ours = address("198.18.3.1");
    const in_addr other = address("198.18.3.9");
    const in_addr storming = address("198.18.3.7");
    ArpSocket asking(static_cast<int>(if_nametoindex("lab1")));
    ASSERT_TRUE(asking.keepOnlyRepliesTo(std::span(&ours, 1)));
    ArpSocket segment(static_cast<int>(if_nametoindex("lab1-end")));
    const HardwareAddress stormMac{0x02, 0x1a, 0x00, 0x00, 0x03, 0x07};
    for (int i = 0; i < 20000; ++i) {
        switch (i % 3) {
        case 0: // an announcement
            (void)segment.trySendBroadcast(buildArpRequest(stormMac, storming, storming));
            break;
        case 1: // a request for our address: the kernel answers it, the sweep has nothing to do
            (void)segment.trySendBroadcast(buildArpRequest(stormMac, storming, ours));
            break;
        default: // a reply to another address
            (void)segment.trySendBroadcast(reply(storming, other));
        }
        if (i % 500 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the link's own pace
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const char *sender : {"198.18.3.2", "198.18.3.3", "198.18.3.4"})
        ASSERT_EQ(segment.trySendBroadcast(reply(address(sender), ours)), 0);

    int replies = 0;
    pollfd watched{asking.descriptor(), POLLIN, 0};
    while (poll(&watched, 1, 200) == 1) {
        while (const auto frame = asking.receiveNow()) {
            const std::optional<ArpReply> read = readArpReply(frame->bytes);
            ASSERT_TRUE(read) << "not a reply";
            EXPECT_EQ(read->target.s_addr, ours.s_addr);
            ++replies;
        }
    }
    EXPECT_EQ(replies, 3);
    EXPECT_EQ(asking.takeDrops(), 0u);
}

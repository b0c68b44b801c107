#include "core/probe/arp_frame.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

in_addr address(const char *text)
{
    in_addr value{};
    inet_pton(AF_INET, text, &value);
    return value;
}

const HardwareAddress OurHardware{0x02, 0x1a, 0x00, 0x00, 0x00, 0x01};

// The reply that 198.18.0.2 at 02:1a:2b:3c:4d:5e sends to 198.18.0.1 at OurHardware.
std::vector<std::uint8_t> trueReply()
{
    return {0x00, 0x01, 0x08, 0x00, 6,    4,    0x00, 0x02, 0x02, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e,
            198,  18,   0,    2,    0x02, 0x1a, 0x00, 0x00, 0x00, 0x01, 198,  18,   0,    1};
}

} // namespace

// Byte by byte as it goes on the wire: Ethernet, IPv4, lengths 6 and 4, operation 1, our
// addresses as sender, the target's protocol address, and a zero target hardware address.
TEST(ArpRequest, IsTheWhoHasFrameOfTheTarget)
{
    const auto frame = buildArpRequest(OurHardware, address("198.18.0.1"), address("198.18.0.4"));
    const std::vector<std::uint8_t> expected{
        0x00, 0x01, 0x08, 0x00, 6,    4, 0x00, 0x01, 0x02, 0x1a, 0x00, 0x00, 0x00, 0x01,
        198,  18,   0,    1,    0x00, 0, 0,    0,    0,    0,    198,  18,   0,    4};
    EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.end()), expected);
    EXPECT_FALSE(readArpReply(frame)) << "a request is no reply";
}

// Only an ARP reply for Ethernet and IPv4, whole, counts; padding after it does not matter.
TEST(ArpReply, IsReadOnlyFromAWholeEthernetIpv4Reply)
{
    struct Case
    {
        const char *what;
        std::size_t at; // the byte changed, or the size kept when cut
        int value;      // the byte's new value; -1 cuts the frame to `at` bytes instead
        bool read;
    };
    for (const Case &change : {
             Case{"as sent", 0, 0x00, true},
             Case{"another hardware type", 1, 0x06, false},
             Case{"another protocol", 2, 0x86, false},
             Case{"hardware length 8", 4, 8, false},
             Case{"protocol length 16", 5, 16, false},
             Case{"a request", 7, 1, false},
             Case{"a reverse reply", 7, 4, false},
             Case{"operation 0x0102", 6, 1, false},
             Case{"cut to 27 bytes", 27, -1, false},
             Case{"cut to 8 bytes", 8, -1, false},
             Case{"empty", 0, -1, false},
         }) {
        SCOPED_TRACE(change.what);
        std::vector<std::uint8_t> frame = trueReply();
        if (change.value < 0)
            frame.resize(change.at);
        else if (change.at != 0)
            frame[change.at] = static_cast<std::uint8_t>(change.value);
        const auto reply = readArpReply(frame);
        ASSERT_EQ(reply.has_value(), change.read);
        if (reply) {
            EXPECT_EQ(reply->senderHardware, (HardwareAddress{0x02, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}));
            EXPECT_EQ(reply->sender.s_addr, address("198.18.0.2").s_addr);
            EXPECT_EQ(reply->targetHardware, OurHardware);
            EXPECT_EQ(reply->target.s_addr, address("198.18.0.1").s_addr);
        }
    }

    std::vector<std::uint8_t> padded = trueReply();
    padded.resize(46, 0xEE); // the padding of a minimum Ethernet frame
    const auto reply = readArpReply(padded);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->sender.s_addr, address("198.18.0.2").s_addr);
}

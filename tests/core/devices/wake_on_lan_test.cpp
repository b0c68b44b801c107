#include "core/devices/wake_on_lan.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TEST(WakeOnLan, ReadsOnlyMacTexts)
{
    EXPECT_EQ(cardAddress("02-1A-2B-3C-4D-5E"), (CardAddress{0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
    for (const char *text : {"", "n/a", "Unknown", "02:1A:2B:3C:4D:5E", "02-1a-2b-3c-4d-5e",
                             "02-1A-2B-3C-4D-5E-6F", "02-1A-2B-3C-4D-5"})
        EXPECT_FALSE(cardAddress(text)) << text;
}

// The packet as a card's listener sees it: sent to a socket of the test's own on loopback.
TEST(WakeOnLan, SendsTheMagicPacket)
{
    const int listener = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&at), sizeof at), 0);
    socklen_t length = sizeof at;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&at), &length), 0);

    const CardAddress card{0x02, 0x1A, 0x00, 0x00, 0x00, 0x77};
    ASSERT_EQ(sendMagicPacket(card, INADDR_LOOPBACK, ntohs(at.sin_port)), 0);

    pollfd readable{listener, POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 5000), 1);
    std::uint8_t got[200] = {};
    const ssize_t size = recv(listener, got, sizeof got, 0);
    close(listener);
    ASSERT_EQ(size, 102);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(got[i], 0xFF);
    for (int copy = 0; copy < 16; ++copy)
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(got[6 + 6 * copy + static_cast<int>(i)], card[i]) << copy;
}

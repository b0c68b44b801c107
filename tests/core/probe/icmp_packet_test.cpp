#include "core/probe/icmp_packet.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

// The worked example of RFC 1071, section 3: the sum is ddf2, its complement 220d.
TEST(InternetChecksum, MatchesTheRfcExample)
{
    const std::array<std::uint8_t, 8> bytes = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    EXPECT_EQ(internetChecksum(bytes), 0x220d);
}

// An odd last byte counts as the high half of a word padded with zero.
TEST(InternetChecksum, PadsAnOddLastByte)
{
    const std::array<std::uint8_t, 3> bytes = {0x00, 0x01, 0xf2};
    EXPECT_EQ(internetChecksum(bytes), static_cast<std::uint16_t>(~(0x0001 + 0xf200)));
}

// What a receiver checks: the fields read back and the whole message sums to zero.
TEST(EchoRequest, CarriesItsFieldsAndAValidChecksum)
{
    std::array<std::uint8_t, 56> message{};
    fillEchoPayload(message);
    writeEchoRequestHeader(message, 0xBEEF, 0x0102);

    const auto header = readEchoHeader(message);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->type, IcmpEchoRequest);
    EXPECT_EQ(header->code, 0);
    EXPECT_EQ(header->identifier, 0xBEEF);
    EXPECT_EQ(header->sequence, 0x0102);
    EXPECT_EQ(internetChecksum(message), 0);
}

// The datagram a card gets straight from us: what a receiving host checks of its header
// (version, length, protocol, addresses, a checksum that sums to zero, never fragmented), and
// the very request inside it, so that the reply answers the request as the socket's would.
TEST(EchoDatagram, CarriesTheRequestAsTheKernelWould)
{
    std::array<std::uint8_t, EchoRequestSize> request{};
    fillEchoPayload(request);
    writeEchoRequestHeader(request, 0xBEEF, 7);
    in_addr source{}, target{};
    ASSERT_EQ(inet_pton(AF_INET, "198.18.12.254", &source), 1);
    ASSERT_EQ(inet_pton(AF_INET, "198.18.12.7", &target), 1);

    const auto datagram = echoDatagram(source, target, request, 7);
    const std::array<std::uint8_t, 20> expectedHeader = {
        0x45, 0x00, 0x00, 0x4C, // IPv4, 20-byte header, no service type, 76 bytes in all
        0x00, 0x07, 0x40, 0x00, // identification, do not fragment
        0x40, 0x01, 0x00, 0x00, // time to live 64, ICMP, checksum (below)
        198,  18,   12,   254,  // source
        198,  18,   12,   7,    // target
    };
    std::array<std::uint8_t, 20> header{};
    std::copy_n(datagram.begin(), header.size(), header.begin());
    EXPECT_EQ(internetChecksum(header), 0);
    header[10] = header[11] = 0;
    EXPECT_EQ(header, expectedHeader);
    const auto message = icmpMessageOfDatagram(datagram);
    EXPECT_TRUE(std::equal(message.begin(), message.end(), request.begin(), request.end()));
}

TEST(EchoHeader, NeedsEightBytes)
{
    const std::array<std::uint8_t, 7> tooShort{};
    EXPECT_FALSE(readEchoHeader(tooShort));
}

// A raw socket may hand over anything; nothing malformed may be read past its end.
TEST(IcmpMessageOfDatagram, FindsTheMessageAfterTheHeaderOrRefuses)
{
    struct Case
    {
        const char *what;
        std::vector<std::uint8_t> datagram;
        std::size_t expectedOffset; // 0: refused
    };
    auto datagram = [](std::uint8_t versionAndLength, std::size_t size) {
        std::vector<std::uint8_t> bytes(size, 0xAA);
        bytes[0] = versionAndLength;
        return bytes;
    };
    const std::vector<Case> cases = {
        {"plain header", datagram(0x45, 76), 20},
        {"header with options", datagram(0x46, 76), 24},
        {"header only", datagram(0x45, 20), 20},
        {"shorter than any header", datagram(0x45, 19), 0},
        {"header length past the end", datagram(0x4F, 40), 0},
        {"header length below 20", datagram(0x44, 76), 0},
        {"not IPv4", datagram(0x65, 76), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto icmp = icmpMessageOfDatagram(c.datagram);
        if (c.expectedOffset == 0) {
            EXPECT_TRUE(icmp.empty());
        } else {
            EXPECT_EQ(icmp.data(), c.datagram.data() + c.expectedOffset);
            EXPECT_EQ(icmp.size(), c.datagram.size() - c.expectedOffset);
        }
    }
}

// Only the reply to this very request counts; what the kernel has checked already (on a
// ping socket: identifier and checksum) is not checked again.
TEST(AnswersEchoRequest, TakesOnlyTheExactReply)
{
    std::vector<std::uint8_t> request(56);
    fillEchoPayload(request);
    writeEchoRequestHeader(request, 0x1234, 7);

    // The true reply, changed by change, its checksum fixed up afterwards unless told not to.
    auto reply = [&](auto change, bool fixChecksum = true) {
        std::vector<std::uint8_t> message = request;
        message[0] = IcmpEchoReply;
        change(message);
        if (fixChecksum) {
            message[2] = message[3] = 0;
            const std::uint16_t sum = internetChecksum(message);
            message[2] = static_cast<std::uint8_t>(sum >> 8);
            message[3] = static_cast<std::uint8_t>(sum & 0xFF);
        }
        return message;
    };
    const auto asIs = [](std::vector<std::uint8_t> &) {};
    const KernelChecks raw{};
    const KernelChecks ping{.identifier = true, .checksum = true};
    struct Case
    {
        const char *what;
        std::vector<std::uint8_t> message;
        KernelChecks checked;
        bool answers;
    };
    const std::vector<Case> cases = {
        {"true reply, raw socket", reply(asIs), raw, true},
        {"true reply, ping socket", reply(asIs), ping, true},
        {"the request itself", request, raw, false},
        {"code 1", reply([](auto &m) { m[1] = 1; }), raw, false},
        {"wrong identifier", reply([](auto &m) { m[4] ^= 0x80; }), raw, false},
        {"identifier rewritten by a ping socket", reply([](auto &m) { m[4] ^= 0x80; }), ping, true},
        {"wrong sequence number", reply([](auto &m) { m[7] = 8; }), ping, false},
        {"bad checksum", reply([](auto &m) { m[3] ^= 0x01; }, false), raw, false},
        {"truncated payload", reply([](auto &m) { m.resize(36); }), ping, false},
        {"header only", reply([](auto &m) { m.resize(8); }), ping, false},
        {"longer payload", reply([](auto &m) { m.push_back(0); }), ping, false},
        {"altered payload", reply([](auto &m) { m.back() ^= 0x01; }), ping, false},
        {"shorter than a header", reply([](auto &m) { m.resize(7); }, false), ping, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(answersEchoRequest(c.message, request, c.checked), c.answers);
    }
}

// Two runs of echoes with the same identifier and sequence numbers differ in their marks: a
// reply to the earlier run answers only the earlier run's request.
TEST(EchoPayloadMark, SetsRepliesToAnotherRunApart)
{
    std::array<std::uint8_t, 56> earlier{};
    std::array<std::uint8_t, 56> later{};
    for (auto &[request, mark] : {std::pair{&earlier, 1ULL}, std::pair{&later, 2ULL}}) {
        fillEchoPayload(*request);
        writeEchoPayloadMark(*request, mark);
        writeEchoRequestHeader(*request, 0x1234, 7);
    }
    auto reply = earlier;
    reply[0] = IcmpEchoReply;
    const KernelChecks ping{.identifier = true, .checksum = true};
    EXPECT_TRUE(answersEchoRequest(reply, earlier, ping));
    EXPECT_FALSE(answersEchoRequest(reply, later, ping));
}

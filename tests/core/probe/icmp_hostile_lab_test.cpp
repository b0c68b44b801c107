#include "core/probe/icmp_client.h"
#include "tests/core/echo_fixture.h"
#include "tests/lab/hostile_modes.h"
#include "tests/lab/lab_hosts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lab::hostile::Mode;

using HostileReplies = EchoFixture;
QUILLET_FOR_BOTH_SOCKET_KINDS(HostileReplies);

// Each echo goes to the hostile host's address of one mode. Only the true reply counts,
// with the size of the whole datagram; anything else leaves the echo waiting to its
// time-out. Where a mode leaves replies behind (late, twice, a flood), an echo to the
// silent address right after must not take them for its own.
TEST_P(HostileReplies, OnlyTheTrueReplyCountsWithTheWholeDatagram)
{
    struct Case
    {
        const char *what;
        Mode mode;
        int timeoutMs;
        std::int32_t bytes; // 0: no answer
        bool thenSilence;
    };
    const std::vector<Case> cases = {
        {"true reply", Mode::Correct, 2000, 76, false},
        {"wrong identifier", Mode::WrongIdentifier, 300, 0, false},
        {"wrong sequence number", Mode::WrongSequence, 300, 0, false},
        {"bad checksum", Mode::BadChecksum, 300, 0, false},
        {"from another address", Mode::OtherSource, 300, 0, false},
        {"truncated payload", Mode::Truncated, 300, 0, false},
        {"ICMP header only", Mode::HeaderOnly, 300, 0, false},
        {"altered payload", Mode::AlteredPayload, 300, 0, false},
        {"longer payload", Mode::LongerPayload, 300, 0, false},
        {"4 bytes of IP options", Mode::WithIpOptions, 2000, 80, false},
        {"after the time-out", Mode::Late, lab::hostile::LateByMs / 2, 0, true},
        {"twice", Mode::Duplicated, 2000, 76, true},
        {"flood of wrong replies", Mode::Flood, 300, 0, true},
    };
    for (const auto &c : cases) {
        const std::string address = lab::hostile::addressOf(c.mode);
        SCOPED_TRACE(std::string(c.what) + " (" + address + ")");
        const EchoReply reply = pingOnce(address, c.timeoutMs);
        EXPECT_EQ(reply.byteCount, c.bytes);
        EXPECT_EQ(reply.messageType, 0);
        if (c.bytes != 0) {
            EXPECT_EQ(reply.sourceAddress, address);
        } else {
            EXPECT_EQ(reply.sourceAddress, "0.0.0.0");
            EXPECT_GE(reply.roundTripMs, static_cast<std::uint32_t>(c.timeoutMs));
        }
        if (c.mode == Mode::Flood) { // the wait ended on time, while the flood still ran
            EXPECT_LT(reply.roundTripMs, lab::hostile::FloodForAtMostMs);
        }
        if (c.thenSilence) {
            EXPECT_EQ(pingOnce(lab::hostile::addressOf(Mode::Silent), 600).byteCount, 0)
                << "left-overs taken for the next echo's reply";
        }
    }
}

} // namespace

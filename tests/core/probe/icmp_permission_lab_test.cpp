#include "core/probe/icmp_client.h"
#include "core/session/sweep_session.h"
#include "tests/core/change_log.h"
#include "tests/core/without_permission.h"
#include "tests/lab/lab_hosts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Kind = IcmpClient::SocketKind;

constexpr const char *NoSocketError =
    "Cannot open an ICMP socket: Operation not permitted (allow ICMP with sysctl "
    "net.ipv4.ping_group_range or setcap cap_net_raw+ep on quillet-probe)";

// Pings loopback without permission and gives back what the echo reported.
std::string echoWithoutPermission(Kind kind)
{
    return runWithoutPermission([kind] {
        try {
            IcmpClient client(kind);
            client.ping("127.0.0.1");
            return std::string("no error");
        } catch (const IcmpSocketUnavailable &error) {
            return std::string(error.what());
        } catch (const std::exception &error) {
            return "not IcmpSocketUnavailable: " + std::string(error.what());
        }
    });
}

} // namespace

// Without either permission the error tells the user what to grant, and how.
TEST(IcmpClientPermission, ErrorSaysWhatIsMissingAndHowToGrantIt)
{
    if (!lab::present())
        GTEST_SKIP() << "needs the network lab";
    struct Case
    {
        Kind kind;
        std::vector<std::string> mentions;
        std::vector<std::string> leavesOut;
    };
    const std::vector<Case> cases = {
        {Kind::PingSocket, {"ping socket", "net.ipv4.ping_group_range"}, {"setcap"}},
        {Kind::RawSocket, {"raw ICMP socket", "setcap cap_net_raw+ep /"}, {"ping_group_range"}},
        {Kind::Automatic, {NoSocketError}, {}},
    };
    for (const auto &c : cases) {
        const std::string message = echoWithoutPermission(c.kind);
        SCOPED_TRACE(message);
        for (const auto &text : c.mentions)
            EXPECT_NE(message.find(text), std::string::npos) << text;
        for (const auto &text : c.leavesOut)
            EXPECT_EQ(message.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(echoWithoutPermission(Kind::Automatic), NoSocketError);
}

// A sweep that cannot open any socket says so once and ends, instead of one error line
// for every address of the range, whichever engine sweeps.
TEST(IcmpClientPermission, ASweepWithoutPermissionSaysSoOnceAndEnds)
{
    if (!lab::present())
        GTEST_SKIP() << "needs the network lab";
    for (const auto engine : {SweepSession::Engine::Sequential, SweepSession::Engine::Parallel}) {
        SCOPED_TRACE(engine == SweepSession::Engine::Parallel ? "parallel" : "sequential");
        const std::string seen = runWithoutPermission([engine] {
            const auto range = parseAddressRange("127.0.0.1", "127.0.0.50");
            if (!range)
                return std::string("range refused");
            SweepSession session;
            if (!session.startSweep(*range, engine))
                return std::string("not started");
            session.waitForWorkers();
            std::string texts = session.isSweeping() ? "still running\n" : "";
            for (const auto &text : describe(session.handOver().takeAll()))
                texts += text + '\n';
            return texts;
        });
        EXPECT_EQ(seen, "log:ICMP: Sending:56 bytes to (127.0.0.1)\n"
                        "log:ICMP: Error: " +
                            std::string(NoSocketError) + "\nended\n");
    }
}

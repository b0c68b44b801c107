#include "core/probe/icmp_client.h"
#include "core/session/sweep_session.h"
#include "tests/core/change_log.h"
#include "tests/lab/lab_hosts.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Kind = IcmpClient::SocketKind;

constexpr const char *NoSocketError =
    "Cannot open an ICMP socket: Operation not permitted (allow ICMP with sysctl "
    "net.ipv4.ping_group_range or setcap cap_net_raw+ep on the program)";

// Runs work in a child process that is no longer root, in a network namespace of its own
// where ping sockets are closed to every group, and gives back the text work returned.
std::string runWithoutPermission(const std::function<std::string()> &work)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string outcome;
        if (unshare(CLONE_NEWNET) != 0 ||
            !(std::ofstream("/proc/sys/net/ipv4/ping_group_range") << "1 0") ||
            setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
            outcome = "cannot drop the permissions";
        } else {
            outcome = work();
        }
        const bool written = write(pipeEnds[1], outcome.data(), outcome.size()) ==
                             static_cast<ssize_t>(outcome.size());
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string outcome;
    char chunk[256];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        outcome.append(chunk, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return outcome;
}

// Pings loopback without permission and gives back what the echo reported.
std::string echoWithoutPermission(Kind kind)
{
    return runWithoutPermission([kind] {
        try {
            IcmpClient client(kind);
            client.Ping("127.0.0.1");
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
            const auto range = ParseAddressRange("127.0.0.1", "127.0.0.50");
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

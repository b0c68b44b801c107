#include "core/icmp_client.h"
#include "tests/lab/lab_hosts.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using Kind = IcmpClient::SocketKind;

// Pings loopback from a child process that is no longer root, in a network namespace of
// its own where ping sockets are still closed to every group (the kernel's default), and
// gives back what the echo reported.
std::string echoWithoutPermission(Kind kind)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string outcome;
        if (unshare(CLONE_NEWNET) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
            outcome = "cannot drop the permissions";
        } else {
            try {
                IcmpClient client(kind);
                client.Ping("127.0.0.1");
                outcome = "no error";
            } catch (const IcmpError &error) {
                outcome = error.what();
            }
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

} // namespace

// Without either permission the error tells the user what to grant, and how.
TEST(IcmpClientPermission, ErrorSaysWhatIsMissingAndHowToGrantIt)
{
    if (!lab::Present())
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
        {Kind::Automatic, {"net.ipv4.ping_group_range", "setcap cap_net_raw+ep /"}, {}},
    };
    for (const auto &c : cases) {
        const std::string message = echoWithoutPermission(c.kind);
        SCOPED_TRACE(message);
        for (const auto &text : c.mentions)
            EXPECT_NE(message.find(text), std::string::npos) << text;
        for (const auto &text : c.leavesOut)
            EXPECT_EQ(message.find(text), std::string::npos) << text;
    }
}

#include "core/probe/privileges.h"
#include "core/probe_client/probe_process.h"
#include "core/probe_link/probe_messages.h"
#include "core/probe_link/wire.h"
#include "core/session/sweep_session.h"
#include "tests/core/change_log.h"
#include "tests/core/temp_folder.h"
#include "tests/core/without_permission.h"
#include "tests/lab/lab_hosts.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using Home = SweepSession::EngineHome;
using Engine = SweepSession::Engine;

Home inProbe()
{
    return {.use = Home::Use::Probe, .probe = std::string(QUILLET_PROBE_PROGRAM)};
}

Home here()
{
    return {.use = Home::Use::ThisProcess, .probe = {}};
}

struct SweepSeen
{
    std::vector<std::string> changes;
    std::uint64_t done = 0;
    std::uint64_t answered = 0;
    bool finished = false;

    bool operator==(const SweepSeen &) const = default;
};

std::ostream &operator<<(std::ostream &out, const SweepSeen &seen)
{
    for (const std::string &text : seen.changes)
        out << text << '\n';
    return out << "done " << seen.done << ", answered " << seen.answered
               << (seen.finished ? ", finished" : "");
}

SweepSeen sweep(const Home &home, Engine engine, const char *first, const char *last)
{
    SweepSession session;
    session.setEngineHome(home);
    session.setTimeout(300);
    auto progress = std::make_shared<SweepProgress>();
    const auto range = parseAddressRange(first, last);
    EXPECT_TRUE(range && session.startSweep(*range, engine, progress));
    session.waitForWorkers();
    const SweepProgress::Reading reading = progress->read();
    return {withoutRoundTrips(describe(session.handOver().takeAll())), reading.done,
            reading.answered, reading.finished};
}

// The probe programs this process started, by their process ids.
std::vector<pid_t> ourProbes()
{
    std::vector<pid_t> probes;
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string pid, command, state;
        pid_t parent = 0;
        if (stat >> pid >> command >> state >> parent && parent == getpid() &&
            command == "(quillet-probe)")
            probes.push_back(std::stoi(pid));
    }
    return probes;
}

// Waits until the sweep has done a few addresses.
void waitUntilUnderWay(const SweepProgress &progress)
{
    while (progress.read().done < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

class ProbeSessionLab : public TempFolderTest
{
protected:
    void SetUp() override
    {
        if (!lab::present())
            GTEST_SKIP() << "needs the network lab";
        TempFolderTest::SetUp();
    }
};

} // namespace

// Either engine in the probe writes the log, the rows and the counts that it writes in this
// process: the lab's echo host, silent host, vacant address and nameless host.
TEST_F(ProbeSessionLab, ASweepInTheProbeWritesWhatASweepHereWrites)
{
    for (const Engine engine : {Engine::Sequential, Engine::Parallel}) {
        SCOPED_TRACE(engine == Engine::Parallel ? "parallel" : "sequential");
        const SweepSeen probed = sweep(inProbe(), engine, lab::Client, lab::NamelessHost);
        const SweepSeen local = sweep(here(), engine, lab::Client, lab::NamelessHost);
        EXPECT_EQ(probed, local);
        EXPECT_EQ(probed.answered, 3u); // the client itself, the echo host, the nameless host
        EXPECT_EQ(probed.changes.back(), "ended");
    }
}

// "Ping Host" in the probe: the same lines, row and end as here, errors included.
TEST_F(ProbeSessionLab, PingHostInTheProbeWritesWhatItWritesHere)
{
    const auto ping = [](const Home &home, const std::string &host) {
        SweepSession session;
        session.setEngineHome(home);
        std::promise<std::string> ended;
        EXPECT_TRUE(session.startPingHost(host, "first", [&ended](std::exception_ptr failure) {
            try {
                if (failure)
                    std::rethrow_exception(failure);
                ended.set_value("no error");
            } catch (const std::exception &error) {
                ended.set_value(error.what());
            }
        }));
        const std::string end = ended.get_future().get();
        session.waitForWorkers();
        auto seen = withoutRoundTrips(describe(session.handOver().takeAll()));
        seen.push_back(end);
        return seen;
    };
    for (const std::string host : {lab::EchoHost, "echo-host.lab.test", "nowhere.lab.test"}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(ping(inProbe(), host), ping(here(), host));
    }
}

// Stop reaches the probe: it ends after what it has in flight, hands over no end of the
// sweep, and the progress learns that it returned.
TEST_F(ProbeSessionLab, StopEndsTheSweepInTheProbe)
{
    for (const Engine engine : {Engine::Sequential, Engine::Parallel}) {
        SCOPED_TRACE(engine == Engine::Parallel ? "parallel" : "sequential");
        SweepSession session;
        session.setEngineHome(inProbe());
        session.setParallelPace(20); // slow enough to stop halfway
        session.setTimeout(200);
        auto progress = std::make_shared<SweepProgress>();
        const auto range = parseAddressRange(lab::WideFirst, "198.18.16.200");
        ASSERT_TRUE(range && session.startSweep(*range, engine, progress));
        waitUntilUnderWay(*progress);
        session.stop();
        session.waitForWorkers();
        EXPECT_TRUE(progress->read().finished);
        EXPECT_LT(progress->read().done, 200u);
        const auto seen = describe(session.handOver().takeAll());
        EXPECT_TRUE(std::find(seen.begin(), seen.end(), "ended") == seen.end());
        EXPECT_TRUE(ourProbes().empty());
    }
}

// A probe that dies mid-sweep ends the sweep with one error line that says so; the window
// goes idle.
TEST_F(ProbeSessionLab, AProbeThatDiesEndsTheSweepWithOneErrorLine)
{
    SweepSession session;
    session.setEngineHome(inProbe());
    session.setTimeout(200);
    auto progress = std::make_shared<SweepProgress>();
    const auto range = parseAddressRange(lab::WideFirst, lab::WideLast);
    ASSERT_TRUE(range && session.startSweep(*range, Engine::Sequential, progress));
    waitUntilUnderWay(*progress);
    const std::vector<pid_t> probes = ourProbes();
    ASSERT_EQ(probes.size(), 1u);
    kill(probes[0], SIGTERM);
    session.waitForWorkers();
    const std::string line =
        "ICMP: Error: The probe program ended before its job was done: signal 15 (Terminated)";
    const auto seen = describe(session.handOver().takeAll());
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], "log:" + line);
    EXPECT_EQ(seen.back(), "ended");
    EXPECT_EQ(progress->read().cannotSend, line);
    EXPECT_FALSE(session.isSweeping());
}

// A probe whose window went away mid-sweep ends by itself.
TEST_F(ProbeSessionLab, AProbeWhoseWindowWentAwayEndsByItself)
{
    ProbeProcess probe(QUILLET_PROBE_PROGRAM);
    ASSERT_EQ(probe.error(), 0);
    probe_link::SweepJobMessage job{.range = *parseAddressRange(lab::WideFirst, lab::WideLast),
                                    .engine = probe_link::JobEngine::Sequential,
                                    .timeoutMs = 200,
                                    .retrieveMac = false,
                                    .retrieveHostName = false,
                                    .pace = std::nullopt};
    ASSERT_TRUE(probe.send(probe_link::encodeJob(job)));
    ASSERT_TRUE(probe.waitReadable(10'000)); // under way
    probe.closeInput();
    EXPECT_EQ(probe.waitForEnd(), "exit code 1");
}

// What a window without any capability does: where ping sockets are closed and the probe
// program holds CAP_NET_RAW, sweeps and "Ping Host" go through the probe, ARP included, and
// find what root finds here.
TEST_F(ProbeSessionLab, AnOrdinaryUserSweepsThroughAProbeThatHoldsTheCapability)
{
    const std::string probe = dir_ / "quillet-probe";
    std::filesystem::copy_file(QUILLET_PROBE_PROGRAM, probe);
    std::filesystem::permissions(dir_, std::filesystem::perms(0755));
    const std::string grant = "setcap cap_net_raw+ep " + probe;
    if (std::system(grant.c_str()) != 0)
        GTEST_SKIP() << "setcap is not installed";

    const std::string seen = runWithoutPermission(
        [&probe] {
            std::string texts;
            if (thisThreadHoldsRawCapability() || pingSocketOpens())
                return std::string("still privileged");
            SweepSession session;
            session.setEngineHome({.use = Home::Use::WhereNeeded, .probe = probe});
            session.setTimeout(300);
            const auto range = parseAddressRange(lab::Client, lab::NamelessHost);
            for (const Engine engine : {Engine::Sequential, Engine::Parallel}) {
                if (!session.sweepRunsInProbe(*range, engine))
                    texts += "not in the probe\n";
                session.startSweep(*range, engine);
                session.waitForWorkers();
                for (const auto &text : withoutRoundTrips(describe(session.handOver().takeAll())))
                    texts += text + '\n';
            }
            return texts;
        },
        ChildNetwork::Shared);
    std::string expected;
    for (const Engine engine : {Engine::Sequential, Engine::Parallel})
        for (const std::string &text :
             sweep(here(), engine, lab::Client, lab::NamelessHost).changes)
            expected += text + '\n';
    EXPECT_EQ(seen, expected);
}

// Started for a sweep, the probe puts nothing on the link but ARP requests and echo requests
// for the job's own addresses.
TEST_F(ProbeSessionLab, TheProbeSendsOnlyRequestsForItsJobsAddresses)
{
    const int capture = socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK, htons(ETH_P_ALL));
    ASSERT_GE(capture, 0);
    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(ETH_P_ALL);
    link.sll_ifindex = static_cast<int>(if_nametoindex("lab0"));
    ASSERT_EQ(bind(capture, reinterpret_cast<const sockaddr *>(&link), sizeof link), 0);
    int room = 4 << 20;
    setsockopt(capture, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);

    SweepSession session;
    session.setEngineHome(inProbe());
    session.setRetrieveMac(false);
    session.setRetrieveHostName(false);
    session.setTimeout(300);
    const auto range = parseAddressRange("198.18.0.2", "198.18.0.9");
    ASSERT_TRUE(range);
    for (const Engine engine : {Engine::Sequential, Engine::Parallel}) {
        ASSERT_TRUE(session.startSweep(*range, engine));
        session.waitForWorkers();
    }

    const auto inJob = [](const std::uint8_t *address) {
        return address[0] == 198 && address[1] == 18 && address[2] == 0 && address[3] >= 2 &&
               address[3] <= 9;
    };
    std::array<std::uint8_t, 2048> frame{};
    int arpRequests = 0, echoRequests = 0;
    for (;;) {
        sockaddr_ll from{};
        socklen_t length = sizeof from;
        const ssize_t got = recvfrom(capture, frame.data(), frame.size(), 0,
                                     reinterpret_cast<sockaddr *>(&from), &length);
        if (got < 0)
            break;
        if (from.sll_pkttype != PACKET_OUTGOING)
            continue;
        const std::uint16_t type = static_cast<std::uint16_t>(frame[12] << 8 | frame[13]);
        const std::uint8_t *payload = frame.data() + 14;
        // The kernel's own: IPv6 neighbour discovery of a link just made, and its answers
        // to the lab hosts' ARP requests.
        if (type == ETH_P_IPV6 || (type == ETH_P_ARP && got >= 42 && payload[7] == 2))
            continue;
        if (type == ETH_P_ARP && got >= 42 && payload[7] == 1 && inJob(payload + 24)) {
            ++arpRequests;
        } else if (type == ETH_P_IP && got >= 14 + 20 + 8 && payload[9] == IPPROTO_ICMP &&
                   payload[(payload[0] & 0x0f) * 4] == 8 && inJob(payload + 16)) {
            ++echoRequests;
        } else {
            ADD_FAILURE() << "a frame of type " << type << " that no job of the probe sends";
        }
    }
    close(capture);
    EXPECT_GT(arpRequests, 0);
    EXPECT_GT(echoRequests, 0);
}

// A sequential sweep in the probe handed to the parallel engine halfway writes what the
// sequential sweep writes here, address by address.
TEST_F(ProbeSessionLab, ASweepSwitchedToParallelInTheProbeWritesWhatTheSequentialWrites)
{
    SweepSession session;
    session.setEngineHome(inProbe());
    session.setTimeout(300);
    auto progress = std::make_shared<SweepProgress>();
    const auto range = parseAddressRange(lab::Client, lab::NamelessHost);
    ASSERT_TRUE(range && session.startSweep(*range, Engine::Sequential, progress));
    waitUntilUnderWay(*progress);
    EXPECT_TRUE(session.switchToParallel());
    session.waitForWorkers();
    const SweepProgress::Reading reading = progress->read();
    const SweepSeen switched{withoutRoundTrips(describe(session.handOver().takeAll())),
                             reading.done, reading.answered, reading.finished};
    EXPECT_EQ(switched, sweep(here(), Engine::Sequential, lab::Client, lab::NamelessHost));
}

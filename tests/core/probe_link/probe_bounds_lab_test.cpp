#include "core/probe_client/probe_process.h"
#include "core/probe_link/probe_messages.h"
#include "core/session/sweep_session.h"
#include "core/sweep/reply_handling.h"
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
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// What the probe program does whatever its job asks: the bounds it holds.
namespace {

using Home = SweepSession::EngineHome;
using Engine = SweepSession::Engine;

Home inProbe()
{
    return {.use = Home::Use::Probe, .probe = std::string(QUILLET_PROBE_PROGRAM)};
}

// The probe programs that the process parent started, by their process ids.
std::vector<pid_t> probesOf(pid_t parent)
{
    std::vector<pid_t> probes;
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string pid, command, state;
        pid_t parentOfIt = 0;
        if (stat >> pid >> command >> state >> parentOfIt && parentOfIt == parent &&
            command == "(quillet-probe)")
            probes.push_back(std::stoi(pid));
    }
    return probes;
}

// A line of /proc/PID/status, such as "CapEff:\t0000000000000000", without its name.
std::string statusField(pid_t pid, const std::string &field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field + ":")) {
            line.erase(0, field.size() + 1);
            line.erase(0, line.find_first_not_of(" \t"));
            return line;
        }
    return "no " + field;
}

// What the client puts on its link to the lab's segment, from a socket that sees every frame
// it sends: ARP requests and echo requests, the kernel's own among them.
class LinkCapture
{
public:
    LinkCapture()
    {
        fd_ = socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK, htons(ETH_P_ALL));
        sockaddr_ll link{};
        link.sll_family = AF_PACKET;
        link.sll_protocol = htons(ETH_P_ALL);
        link.sll_ifindex = static_cast<int>(if_nametoindex("lab0"));
        int room = 16 << 20;
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room);
        if (bind(fd_, reinterpret_cast<const sockaddr *>(&link), sizeof link) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~LinkCapture()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool works() const { return fd_ >= 0; }

    struct Counts
    {
        std::uint64_t arpRequests = 0;
        std::uint64_t echoRequests = 0;
        std::uint64_t frames = 0;
    };

    // Counts what went out since the capture began, and whether none was lost to the buffer.
    Counts count()
    {
        Counts counts;
        std::array<std::uint8_t, 2048> frame{};
        for (;;) {
            sockaddr_ll from{};
            socklen_t length = sizeof from;
            const ssize_t got = recvfrom(fd_, frame.data(), frame.size(), 0,
                                         reinterpret_cast<sockaddr *>(&from), &length);
            if (got < 0)
                break;
            if (from.sll_pkttype != PACKET_OUTGOING)
                continue;
            ++counts.frames;
            const auto type = static_cast<std::uint16_t>(frame[12] << 8 | frame[13]);
            const std::uint8_t *payload = frame.data() + 14;
            if (type == ETH_P_ARP && got >= 42 && payload[7] == 1)
                ++counts.arpRequests;
            else if (type == ETH_P_IP && got >= 14 + 20 + 8 && payload[9] == IPPROTO_ICMP &&
                     payload[(payload[0] & 0x0f) * 4] == 8)
                ++counts.echoRequests;
        }
        tpacket_stats stats{};
        socklen_t length = sizeof stats;
        getsockopt(fd_, SOL_PACKET, PACKET_STATISTICS, &stats, &length);
        lost_ = stats.tp_drops;
        return counts;
    }
    unsigned lost() const { return lost_; }

private:
    int fd_ = -1;
    unsigned lost_ = 0;
};

class ProbeBoundsLab : public TempFolderTest
{
protected:
    void SetUp() override
    {
        if (!lab::present())
            GTEST_SKIP() << "needs the network lab";
        TempFolderTest::SetUp();
    }

    // A copy of the probe program with the capability, as the package installs it; empty
    // when setcap is not there.
    std::string grantedProbe()
    {
        const std::string probe = dir_ / "quillet-probe";
        std::filesystem::copy_file(QUILLET_PROBE_PROGRAM, probe);
        std::filesystem::permissions(dir_, std::filesystem::perms(0755));
        const std::string grant = "setcap cap_net_raw+ep " + probe;
        return std::system(grant.c_str()) == 0 ? probe : std::string();
    }
};

// Starts the probe at path with job, as an ordinary user whose window wrote it, and reads until
// the probe ends; meanwhile, once the probe has answered, reads its capabilities. Gives back
// "<seconds> <CapEff> <CapPrm> <how it ended>".
std::string runJob(const std::string &path, const probe_link::SweepJobMessage &job)
{
    const auto start = std::chrono::steady_clock::now();
    ProbeProcess probe(path);
    if (probe.error() != 0 || !probe.send(probe_link::encodeJob(job)))
        return "cannot start";
    std::string effective = "unread", permitted = "unread";
    std::array<char, 65536> buffer{};
    for (;;) {
        if (!probe.waitReadable(30'000))
            return "no end";
        if (effective == "unread") {
            // Under way: it has written its first report, from the sweep's own thread's counts.
            for (const pid_t pid : probesOf(getpid())) {
                effective = statusField(pid, "CapEff");
                permitted = statusField(pid, "CapPrm");
            }
        }
        if (probe.receive(buffer.data(), buffer.size()) == 0)
            break;
    }
    const std::string end = probe.waitForEnd();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ostringstream out;
    out << seconds << ' ' << effective << ' ' << permitted << " [" << end << "]";
    return out.str();
}

} // namespace

// An echo never goes to "any address", the limited broadcast or a multicast group, whichever
// engine sweeps them: each gets the line of an address that no echo can be sent to.
TEST_F(ProbeBoundsLab, NoEchoGoesToAnyAddressBroadcastOrMulticast)
{
    for (const Engine engine : {Engine::Sequential, Engine::Parallel}) {
        SCOPED_TRACE(engine == Engine::Parallel ? "parallel" : "sequential");
        for (const auto &[first, last] : std::vector<std::pair<std::string, std::string>>{
                 {"0.0.0.0", "0.0.0.0"},
                 {"255.255.255.255", "255.255.255.255"},
                 {"224.0.0.1", "224.0.0.3"}}) {
            SweepSession session;
            session.setEngineHome(inProbe());
            session.setRetrieveMac(false);
            session.setRetrieveHostName(false);
            session.setTimeout(200);
            auto progress = std::make_shared<SweepProgress>();
            const auto range = parseAddressRange(first, last);
            ASSERT_TRUE(range && session.startSweep(*range, engine, progress));
            session.waitForWorkers();
            const auto seen = describe(session.handOver().takeAll());
            const SweepProgress::Reading reading = progress->read();
            const std::uint64_t addresses = static_cast<std::uint64_t>(range->lastOctets[3]) -
                                            static_cast<std::uint64_t>(range->firstOctets[3]) + 1;
            EXPECT_EQ(reading.done, addresses);
            EXPECT_EQ(reading.errors, addresses);
            EXPECT_EQ(reading.answered, 0u);
            for (std::int32_t octet = range->firstOctets[3]; octet <= range->lastOctets[3];
                 ++octet) {
                const std::string host =
                    first.substr(0, first.rfind('.') + 1) + std::to_string(octet);
                const std::string line = "log:" + errorLine("Cannot send an echo request to " +
                                                            host + ": Permission denied.");
                EXPECT_NE(std::find(seen.begin(), seen.end(), line), seen.end()) << line;
            }
        }
    }
}

// Stop ends a sweep in the probe whatever its time-out, even the longest, with the progress
// finished and no probe left behind.
TEST_F(ProbeBoundsLab, StopEndsASweepInTheProbeWhateverItsTimeOut)
{
    for (const Engine engine : {Engine::Sequential, Engine::Parallel}) {
        SCOPED_TRACE(engine == Engine::Parallel ? "parallel" : "sequential");
        SweepSession session;
        session.setEngineHome(inProbe());
        session.setRetrieveMac(false);
        session.setRetrieveHostName(false);
        session.setTimeout(INT_MAX);
        auto progress = std::make_shared<SweepProgress>();
        const auto range = parseAddressRange(lab::SilentHost, lab::Vacant);
        ASSERT_TRUE(range && session.startSweep(*range, engine, progress));
        while (progress->read().sent == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        session.stop();
        session.waitForWorkers();
        EXPECT_TRUE(progress->read().finished);
        EXPECT_TRUE(probesOf(getpid()).empty());
    }
}

// As an ordinary user, with the probe given the capability as the package gives it: a job
// written by hand with the fastest pace there is and no time-out sends no faster than the
// engines' own figures (2,500 ARP requests, 5,000 echoes a second), counted on the link, the
// kernel's own requests among them; and
// mid-sweep the probe holds no capability at all.
TEST_F(ProbeBoundsLab, AHostileJobSendsNoFasterThanTheEnginesFigures)
{
    const std::string probe = grantedProbe();
    if (probe.empty())
        GTEST_SKIP() << "setcap is not installed";
    struct Case
    {
        const char *what;
        probe_link::SweepJobMessage job;
    };
    const auto job = [](const char *first, const char *last, probe_link::JobEngine engine,
                        std::int32_t timeoutMs) {
        return probe_link::SweepJobMessage{.range = *parseAddressRange(first, last),
                                           .engine = engine,
                                           .timeoutMs = timeoutMs,
                                           .retrieveMac = false,
                                           .retrieveHostName = false,
                                           .showArpOnly = false,
                                           .pace = 1e300};
    };
    const std::vector<Case> cases = {
        // Mostly vacant and on-link: the probe asks by ARP, twice for a silent address.
        {"parallel, ARP", job("198.18.16.1", "198.18.19.254", probe_link::JobEngine::Parallel, 0)},
        // Every address lives: an echo each, and the kernel's ARP for each address once.
        {"sequential, time-out 0",
         job(lab::ManyLiveFirst, lab::ManyLiveLast, probe_link::JobEngine::Sequential, 0)},
        {"sequential, a negative time-out",
         job(lab::ManyLiveFirst, lab::ManyLiveLast, probe_link::JobEngine::Sequential, -1000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LinkCapture capture;
        ASSERT_TRUE(capture.works());
        const std::string outcome = runWithoutPermission(
            [&probe, &c] { return runJob(probe, c.job); }, ChildNetwork::Shared);
        const LinkCapture::Counts sent = capture.count();
        EXPECT_EQ(capture.lost(), 0u);
        std::istringstream read(outcome);
        double seconds = 0;
        std::string effective, permitted, end;
        ASSERT_TRUE(read >> seconds >> effective >> permitted) << outcome;
        std::getline(read, end);
        EXPECT_EQ(end, " []") << outcome;
        EXPECT_EQ(effective, "0000000000000000");
        EXPECT_EQ(permitted, "0000000000000000");
        std::cout << c.what << ": " << sent.frames << " frames (" << sent.arpRequests
                  << " ARP requests, " << sent.echoRequests << " echo requests) in " << seconds
                  << " s from the job's start to the probe's end\n";
        // Over the whole job, at most the figures and the pacing's first burst.
        const double burst = 50;
        EXPECT_LE(static_cast<double>(sent.echoRequests), 5000 * seconds + burst) << outcome;
        if (c.job.engine == probe_link::JobEngine::Parallel) {
            EXPECT_GT(sent.arpRequests, 0u);
            EXPECT_LE(static_cast<double>(sent.arpRequests), 2500 * seconds + burst) << outcome;
        } else {
            EXPECT_GT(sent.echoRequests, 0u);
        }
    }
}

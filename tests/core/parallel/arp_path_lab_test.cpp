// The parallel sweep's ARP path under bad luck: a link that loses what it sends, routes that
// rules or refusals set, a card whose address changes, a link that goes down and comes back.
#include "core/lookup/neighbour_table.h"
#include "core/parallel/parallel_sweep.h"
#include "core/probe/icmp_client.h"
#include "core/sequential/sweep.h"

#include "tests/core/change_log.h"
#include "tests/core/lab_change.h"
#include "tests/core/raw_capability.h"
#include "tests/lab/hostile_modes.h"
#include "tests/lab/lab_hosts.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Adjust = std::function<void(ParallelSweepJob &)>;

// A sweep with either engine, names not looked up, as the log and the table receive it.
class ArpPath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!lab::present())
            GTEST_SKIP() << "needs the network lab";
        options.retrieveHostName = false;
    }

    std::vector<std::string> parallel(
        const std::string &first, const std::string &last,
        const Adjust &adjust = [](ParallelSweepJob &) {})
    {
        const auto range = parseAddressRange(first, last);
        EXPECT_TRUE(range);
        ParallelSweepJob job{*range, running.raise(), running, queue, options, timeoutMs};
        adjust(job);
        runParallelSweep(job);
        return withoutRoundTrips(describe(queue.takeAll()));
    }

    std::vector<std::string> sequential(const std::string &first, const std::string &last)
    {
        const auto range = parseAddressRange(first, last);
        EXPECT_TRUE(range);
        IcmpClient client;
        client.setReceiveTimeout(timeoutMs);
        const ReplyHandler replies{client, options, queue};
        runSequentialSweep(SweepJob{*range, running.raise(), running, client, queue});
        return withoutRoundTrips(describe(queue.takeAll()));
    }

    LookupOptions options;
    RunningFlag running;
    HandOverQueue queue;
    int timeoutMs = 500;
};

// The neighbour entries the kernel holds in 198.18.N.0/24, on any interface.
int neighbourEntriesIn(int third)
{
    int entries = 0;
    readNeighbourTable([&](const NeighbourEntry &entry) {
        const std::uint32_t host = ntohl(entry.address.s_addr);
        entries += host >> 8 == (198u << 16 | 18u << 8 | static_cast<std::uint32_t>(third));
        return true;
    });
    return entries;
}

// Runs change on a thread of its own after waiting afterMs, while the calling thread sweeps.
class Meanwhile
{
public:
    Meanwhile(int afterMs, std::function<void()> change)
        : thread_([afterMs, change = std::move(change)] {
              std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
              change();
          })
    {}
    ~Meanwhile() { thread_.join(); }
    Meanwhile(const Meanwhile &) = delete;
    Meanwhile &operator=(const Meanwhile &) = delete;

private:
    std::thread thread_;
};

} // namespace

// Hosts whose true ARP answers look odd: sent by broadcast, or naming zeros or another card
// as the target's card. The kernel takes them, and so does the sweep that asks itself: it
// writes what the sequential sweep writes, the card's address included.
TEST_F(ArpPath, TakesEveryTrueAnswer)
{
    using lab::hostile::ArpMode;
    options.retrieveMac = true;
    const std::string first = lab::hostile::addressOf(ArpMode::BroadcastAnswer);
    const std::string last = lab::hostile::addressOf(ArpMode::OtherTargetCard);
    const auto byArp = parallel(first, last);
    EXPECT_EQ(rowsOf(byArp), (std::vector<std::string>{first, "198.18.7.108", last}));
    EXPECT_EQ(
        std::count(byArp.begin(), byArp.end(), std::string("mac:") + lab::hostile::HostileMac), 3);
    EXPECT_EQ(byArp, sequential(first, last));
}

// A route that refuses (a blackhole over half a network) and a policy rule that sends a
// block out of another card than the main table says, for every packet or for ICMP alone: the sweep
// asks where the kernel would send, and writes what the sequential sweep writes. Asked on the card
// the rule names, where nobody lives, no host answers, so no echo goes and the kernel holds no
// entry for them.
TEST_F(ArpPath, GoesWhereTheKernelRoutesRulesAndRefusalsIncluded)
{
    {
        const LabChange blackhole("ip route add blackhole 198.18.0.128/25",
                                  "ip route del blackhole 198.18.0.128/25");
        ASSERT_TRUE(blackhole.made());
        const auto byKernel = sequential("198.18.0.126", "198.18.0.130");
        ASSERT_EQ(byKernel.size(), 11u);
        EXPECT_EQ(byKernel[5], "log:ICMP: Error: Cannot send an echo request to 198.18.0.128: "
                               "Invalid argument.");
        EXPECT_EQ(parallel("198.18.0.126", "198.18.0.130"), byKernel);
    }
    // A rule for every packet to the block, and one for ICMP alone, which the kernel's echo
    // follows and other traffic does not.
    for (const std::string selector : {"to 198.18.12.0/29", "to 198.18.12.0/29 ipproto icmp"}) {
        SCOPED_TRACE(selector);
        const LabChange rule("ip route add 198.18.12.0/24 dev lab1 src 198.18.3.1 table 100 && "
                             "ip rule add " +
                                 selector + " lookup 100 pref 100",
                             "ip rule del " + selector +
                                 " lookup 100 pref 100; ip route flush table 100");
        ASSERT_TRUE(rule.made());
        ASSERT_EQ(std::system("ip neigh flush to 198.18.12.0/24"), 0);
        const auto byArp = parallel("198.18.12.1", "198.18.12.4");
        EXPECT_EQ(neighbourEntriesIn(12), 0) << "an echo went to a host asked on the wrong card";
        EXPECT_EQ(byArp, sequential("198.18.12.1", "198.18.12.4"));
        EXPECT_TRUE(rowsOf(byArp).empty());
        std::system("ip neigh flush to 198.18.12.0/24");
    }
}

// The card's hardware address changes while the sweep asks: the requests after carry the new
// one, and the hosts' answers to it count. Changed back, a sweep finds them all again (and
// tells the hosts the address back).
TEST_F(ArpPath, FollowsACardWhoseAddressChangesMidSweep)
{
    // The first fifty requests go at once, the rest at a hundred a second: the change comes
    // while they go.
    std::vector<std::string> live;
    for (int n = 1; n <= 150; ++n)
        live.push_back("198.18.12." + std::to_string(n));
    const auto slowly = [](ParallelSweepJob &job) { job.arpRequestsPerSecond = 100.0; };
    std::vector<std::string> seen;
    {
        const LabChange changed("true", "ip link set lab0 address 02:1a:00:00:00:01");
        const Meanwhile change(300,
                               [] { std::system("ip link set lab0 address 02:1a:00:00:00:0a"); });
        seen = parallel(live.front(), live.back(), slowly);
    }
    EXPECT_EQ(rowsOf(seen), live);
    EXPECT_EQ(rowsOf(parallel(live.front(), live.back())), live);
}

// The card the sweep asks on goes down for a moment: the addresses meanwhile get the
// sequential sweep's "Network is unreachable", and once it is up again they are asked by ARP
// again, not resolved by the kernel (which would hold an entry for each vacant address).
TEST_F(ArpPath, AsksByArpAgainOnceALinkThatWentDownIsUp)
{
    timeoutMs = 200;
    ASSERT_EQ(std::system("ip neigh flush dev lab1"), 0);
    std::vector<std::string> seen;
    {
        const LabChange up("true", "ip link set lab1 up");
        // The first fifty requests go at once, the rest at a hundred a second.
        const Meanwhile down(700, [] {
            std::system("ip link set lab1 down");
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            std::system("ip link set lab1 up");
        });
        // Echoes as slow as requests, so that the addresses while it is down do not all go
        // before it is up again.
        seen = parallel("198.18.3.2", "198.18.3.254", [](ParallelSweepJob &job) {
            job.arpRequestsPerSecond = 100.0;
            job.echoesPerSecond = 100.0;
        });
    }
    static const std::regex unreachable(
        "log:ICMP: Error: Cannot send an echo request to 198\\.18\\.3\\.([0-9]+): "
        "Network is unreachable\\.");
    int lastUnreachable = 0;
    std::smatch match;
    for (const std::string &text : seen)
        if (std::regex_match(text, match, unreachable))
            lastUnreachable = std::stoi(match[1]);
    ASSERT_GT(lastUnreachable, 0) << "the link went down after the sweep";
    ASSERT_LT(lastUnreachable, 254) << "the link was up again after the sweep";
    EXPECT_EQ(seen.back(), "ended");
    // An echo may go as the link goes down, and the address after the last that met it down
    // was routed while it was: none after them is resolved by the kernel.
    int resolvedAfter = 0;
    readNeighbourTable([&](const NeighbourEntry &entry) {
        const std::uint32_t host = ntohl(entry.address.s_addr);
        resolvedAfter += host >> 8 == (198u << 16 | 18u << 8 | 3u) &&
                         static_cast<int>(host & 0xFF) > lastUnreachable + 1;
        return true;
    });
    EXPECT_EQ(resolvedAfter, 0) << "the kernel resolved after the link came back";
}

// A host that answered the sweep's own ARP request gets its echo straight to the card that
// answered: the kernel resolves nothing for it and keeps no entry, and the reply reaches
// either kind of echo socket. The rows and MACs are the sequential sweep's.
TEST_F(ArpPath, AnEchoAfterAnArpAnswerNeedsNoNeighbourEntry)
{
    options.retrieveMac = true;
    const std::string first = "198.18.12.1", last = "198.18.12.20";
    ASSERT_EQ(std::system("ip neigh flush to 198.18.12.0/24"), 0);
    const auto byKernel = sequential(first, last);
    ASSERT_EQ(rowsOf(byKernel).size(), 20u);
    for (const SocketKind kind : {SocketKind::PingSocket, SocketKind::RawSocket}) {
        SCOPED_TRACE(kind == SocketKind::PingSocket ? "ping socket" : "raw socket");
        ASSERT_EQ(std::system("ip neigh flush to 198.18.12.0/24"), 0);
        const auto byArp =
            parallel(first, last, [kind](ParallelSweepJob &job) { job.socketKind = kind; });
        EXPECT_EQ(neighbourEntriesIn(12), 0) << "the kernel resolved a host that answered ARP";
        EXPECT_EQ(byArp, byKernel);
    }
    std::system("ip neigh flush to 198.18.12.0/24");
}

namespace {

// A queue on the lab's link whose classic BPF filter takes a random number and drops when it
// is above the share kept of the range: the link silently loses that share of what it sends.
class LossyLinkQueue
{
public:
    explicit LossyLinkQueue(int percentLost)
        : change_("tc qdisc add dev lab0 root handle 1: htb default 1 r2q 1000 && "
                  "tc class add dev lab0 parent 1: classid 1:1 htb rate 1gbit && "
                  "tc filter add dev lab0 parent 1: protocol all prio 1 bpf bytecode "
                  "'4,32 0 0 4294963256,37 0 1 " +
                      std::to_string((100ULL - static_cast<unsigned>(percentLost)) * (1ULL << 32) /
                                     100) +
                      ",6 0 0 2,6 0 0 4294967295' da",
                  "tc qdisc del dev lab0 root")
    {}
    bool made() const { return change_.made(); }

private:
    LabChange change_;
};

// The live hosts a parallel sweep finds of the 250 behind the lab's link, time-out 1 s, on a
// thread that asks by ARP itself or, without CAP_NET_RAW, leaves resolving to the kernel.
std::size_t liveHostsFound(bool asksByArp)
{
    EXPECT_EQ(std::system("ip neigh flush to 198.18.12.0/24"), 0);
    LookupOptions options;
    options.retrieveMac = false;
    options.retrieveHostName = false;
    RunningFlag running;
    HandOverQueue queue;
    const auto range = parseAddressRange(lab::ManyLiveFirst, lab::ManyLiveLast);
    EXPECT_TRUE(range);
    std::thread([&] {
        if (!asksByArp) {
            EXPECT_TRUE(dropRawSocketCapability());
        }
        runParallelSweep(ParallelSweepJob{*range, running.raise(), running, queue, options, 1000});
    }).join();
    std::system("ip neigh flush to 198.18.12.0/24");
    return rowsOf(describe(queue.takeAll())).size();
}

} // namespace

// A link that silently loses 30 % or half of what it sends and 250 live hosts behind it: the
// drops show the loss, the requests lost are asked again, within the time-out and after the
// drops seen, the echoes lost go again, and every host is found. Loads the link, so it runs
// alone.
TEST(LossyLink, EveryLiveHostIsFoundAskedByArp)
{
    if (!lab::present())
        GTEST_SKIP() << "needs the network lab";
    for (const int percentLost : {30, 50}) {
        SCOPED_TRACE(testing::Message() << percentLost << " % lost");
        const LossyLinkQueue lossy(percentLost);
        ASSERT_TRUE(lossy.made());
        EXPECT_EQ(liveHostsFound(true), static_cast<std::size_t>(lab::ManyLiveCount));
    }
}

// Where the link loses nine tenths, a host is found only by luck either way; asked by ARP, its
// echo depends on its own request and echo getting through, as the kernel's path depends on
// the kernel's request and the echo, so the sweep finds at least what the kernel finds. One
// sweep each way varies by a score or so at this loss: two each, taken in turns, keep luck out
// of the comparison.
TEST(LossyLink, AskedByArpFindsWhatTheKernelFindsWhenMostIsLost)
{
    if (!lab::present())
        GTEST_SKIP() << "needs the network lab";
    const LossyLinkQueue lossy(90);
    ASSERT_TRUE(lossy.made());
    std::size_t byKernel = 0;
    std::size_t askedByArp = 0;
    for (int round = 0; round < 2; ++round) {
        byKernel += liveHostsFound(false);
        askedByArp += liveHostsFound(true);
    }
    EXPECT_GE(askedByArp, byKernel);
}

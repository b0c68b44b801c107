#include "core/lookup/neighbour_table.h"
#include "core/parallel/parallel_sweep.h"
#include "core/sweep/reply_handling.h"
#include "core/sweep/sweep.h"

#include "tests/core/change_log.h"
#include "tests/lab/hostile_modes.h"
#include "tests/lab/lab_hosts.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The parts of a main window that both kinds of sweep work with, without the window.
class ParallelSweepFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!lab::present())
            GTEST_SKIP() << "needs the network lab";
    }

    std::vector<std::string> sweep(const char *first, const char *last, bool parallel,
                                   double echoesPerSecond = 5000.0)
    {
        const auto range = ParseAddressRange(first, last);
        EXPECT_TRUE(range);
        const std::uint64_t token = running.raise();
        EXPECT_TRUE(threads.start([this, range = *range, token, parallel, echoesPerSecond] {
            if (parallel) {
                ParallelSweepJob job{range, token,   running,
                                     queue, options, client.ReceiveTimeout()};
                job.echoesPerSecond = echoesPerSecond;
                job.askLinksByArp = askLinksByArp;
                ParallelSweepThreadProc(job);
            } else {
                SweepThreadProc(SweepJob{range, token, running, client, queue});
            }
        }));
        return finish();
    }

    std::vector<std::string> finish()
    {
        threads.joinAll();
        return describe(queue.takeAll());
    }

    LookupOptions options;
    bool askLinksByArp = true;
    IcmpClient client;
    HandOverQueue queue;
    const ReplyHandler replies{client, options, queue};
    RunningFlag running;
    SweepThreads threads;
};

// Round-trip times are the one thing that may differ between two sweeps of one network.
std::vector<std::string> withoutRoundTrips(std::vector<std::string> seen)
{
    static const std::regex roundTrip(" in [0-9]+ msecs$");
    for (auto &text : seen)
        text = std::regex_replace(text, roundTrip, " in _ msecs");
    return seen;
}

// Each shown address: its sending line first, everything else of it before the next one.
std::vector<std::string> sentAddresses(const std::vector<std::string> &seen)
{
    std::vector<std::string> addresses;
    const std::string prefix = "log:ICMP: Sending:56 bytes to (";
    for (const auto &text : seen)
        if (text.starts_with(prefix))
            addresses.push_back(text.substr(prefix.size(), text.size() - prefix.size() - 1));
    return addresses;
}

struct Network
{
    const char *first;
    const char *last;
};

} // namespace

// Hosts that answer, a silent one, a vacant one, this machine itself, the router and the host
// behind it, the broadcast address the kernel refuses, and a host that answers every way a
// reply can be wrong (another's sequence number, another's source, duplicates, late, a
// flood): with many echoes in flight, none of it may change what the user reads.
TEST_F(ParallelSweepFixture, WritesWhatTheSequentialSweepWritesLookupsIncluded)
{
    for (const Network network :
         {Network{"198.18.0.1", "198.18.0.6"}, Network{"198.18.0.250", "198.18.0.255"},
          Network{"198.18.1.1", "198.18.1.3"}, Network{"198.18.7.1", "198.18.7.15"},
          Network{"198.18.0.1", "198.18.1.3"}}) {
        SCOPED_TRACE(network.first);
        const auto sequential = withoutRoundTrips(sweep(network.first, network.last, false));
        const auto parallel = withoutRoundTrips(sweep(network.first, network.last, true));
        EXPECT_EQ(parallel, sequential);
        EXPECT_FALSE(running.isRaised());
    }
}

TEST_F(ParallelSweepFixture, WithoutLookupsTheRowsSayNotAsked)
{
    options.retrieveMac = false;
    options.retrieveHostName = false;
    const auto parallel = sweep(lab::EchoHost, lab::EchoHost, true);
    ASSERT_EQ(parallel.size(), 6u);
    EXPECT_EQ(parallel[2], "row:198.18.0.2");
    EXPECT_EQ(parallel[3], "mac:n/a");
    EXPECT_EQ(parallel[4], "name:n/a");
    EXPECT_EQ(parallel[5], "ended");
}

TEST_F(ParallelSweepFixture, EverySilentAddressWaitsItsWholeTimeOut)
{
    client.SetReceiveTimeout(700);
    const Clock::time_point start = Clock::now();
    const auto seen = sweep(lab::SilentHost, lab::Vacant, true);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(700));
    EXPECT_EQ(seen, (std::vector<std::string>{"log:ICMP: Sending:56 bytes to (198.18.0.3)",
                                              "log:ICMP: Cannot ping host: Status = 0",
                                              "log:ICMP: Sending:56 bytes to (198.18.0.4)",
                                              "log:ICMP: Cannot ping host: Status = 0", "ended"}));
}

// Slowly paced, so that Stop comes while most of the range is still to go.
TEST_F(ParallelSweepFixture, StopSendsNothingMoreAndShowsWholeBlocksInOrder)
{
    options.retrieveHostName = false;
    client.SetReceiveTimeout(1500);
    const auto range = ParseAddressRange("198.18.0.1", "198.18.0.254");
    const std::uint64_t token = running.raise();
    ASSERT_TRUE(threads.start([this, range = *range, token] {
        ParallelSweepJob job{range, token, running, queue, options, client.ReceiveTimeout()};
        job.echoesPerSecond = 20.0;
        job.arpRequestsPerSecond = 20.0;
        ParallelSweepThreadProc(job);
    }));
    std::vector<std::string> seen;
    for (int i = 0; i < 500 && seen.empty(); ++i) {
        seen = describe(queue.takeAll());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150)); // a few more echoes go out
    running.lower();
    for (auto &text : finish())
        seen.push_back(std::move(text));

    const auto addresses = sentAddresses(seen);
    ASSERT_GE(addresses.size(), 3u); // the silent host's echo went out before Stop
    ASSERT_LT(addresses.size(), 100u);
    for (std::size_t i = 0; i < addresses.size(); ++i)
        EXPECT_EQ(addresses[i], "198.18.0." + std::to_string(i + 1));
    // Whole blocks: the last shown address has its outcome, and nothing follows it.
    EXPECT_TRUE(seen.back().starts_with("log:ICMP: Cannot ping host") || seen.back() == "name:n/a")
        << seen.back();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "ended"), 0);
    EXPECT_TRUE(queue.takeAll().empty());
}

// ARP replies that are no true answer: gratuitous ones, one for another address, one cut
// short, one after the deadline; and for a live host a second reply from a forged hardware
// address after the true one. Asked by ARP or by the kernel, the sweep writes the same, the
// vacant addresses stay vacant without a neighbour entry, and the live host's MAC is the
// first reply's.
TEST_F(ParallelSweepFixture, ArpRepliesThatAreNoTrueAnswerCountForNothing)
{
    using lab::hostile::ArpMode;
    client.SetReceiveTimeout(500);
    options.retrieveHostName = false;
    const std::string firstVacant = lab::hostile::addressOf(ArpMode::Gratuitous);
    const std::string lastVacant = lab::hostile::addressOf(ArpMode::AfterDeadline);
    const std::string live = lab::hostile::addressOf(ArpMode::SecondMac);
    for (const Network network :
         {Network{live.c_str(), live.c_str()}, Network{firstVacant.c_str(), lastVacant.c_str()}}) {
        SCOPED_TRACE(network.first);
        const auto parallel = withoutRoundTrips(sweep(network.first, network.last, true));
        // No reply was taken for an answer: no echo went out, so the kernel was never made to
        // hold an entry for these addresses.
        if (network.first == firstVacant)
            readNeighbourTable([](const NeighbourEntry &entry) {
                const std::uint32_t host = ntohl(entry.address.s_addr);
                const std::uint32_t last = host & 0xFF;
                EXPECT_FALSE(host >> 8 == (198u << 16 | 18u << 8 | 7u) &&
                             last >= static_cast<std::uint32_t>(ArpMode::Gratuitous) &&
                             last <= static_cast<std::uint32_t>(ArpMode::AfterDeadline))
                    << "an entry for 198.18.7." << last;
                return true;
            });
        const auto sequential = withoutRoundTrips(sweep(network.first, network.last, false));
        EXPECT_EQ(parallel, sequential);
        const std::size_t rows = std::count_if(parallel.begin(), parallel.end(),
                                               [](auto &text) { return text.starts_with("row:"); });
        EXPECT_EQ(rows, network.first == firstVacant ? 0u : 1u);
    }
    const auto again = sweep(live.c_str(), live.c_str(), true);
    EXPECT_NE(std::find(again.begin(), again.end(), std::string("mac:") + lab::hostile::HostileMac),
              again.end());
}

// While the worker is held up by one host's lookup, the replies of others wait in the socket:
// one that came in time still counts, one that came after its time-out does not, however
// late either is read.
TEST_F(ParallelSweepFixture, AReplyIsJudgedByWhenItCameNotWhenItWasRead)
{
    struct Case
    {
        const char *first;
        const char *last;
        std::string heldUpBy; // the host whose MAC lookup holds the worker up
        int holdMs;
        int timeoutMs;
        std::vector<std::string> rows;
    };
    for (const Case &held : {
             Case{"198.18.0.1",
                  "198.18.0.5",
                  "198.18.0.1",
                  1300,
                  1000,
                  {"row:198.18.0.1", "row:198.18.0.2", "row:198.18.0.5"}},
             Case{"198.18.7.10", "198.18.7.11", "198.18.7.10", 800, 300, {"row:198.18.7.10"}},
         }) {
        SCOPED_TRACE(held.first);
        const auto range = ParseAddressRange(held.first, held.last);
        const std::uint64_t token = running.raise();
        ASSERT_TRUE(threads.start([&, range = *range, token] {
            ParallelSweepJob job{range, token, running, queue, options, held.timeoutMs};
            job.lookups.macAddress = [&held](std::string &address) {
                if (address == held.heldUpBy)
                    std::this_thread::sleep_for(std::chrono::milliseconds(held.holdMs));
                return false;
            };
            job.lookups.hostName = [](const std::string &) { return std::string(); };
            ParallelSweepThreadProc(job);
        }));
        std::vector<std::string> rows;
        for (const auto &text : finish())
            if (text.starts_with("row:"))
                rows.push_back(text);
        EXPECT_EQ(rows, held.rows);
    }
}

namespace {

// How often the kernel has said that its neighbour table overflowed, as far as its log
// still holds.
int neighbourTableOverflows()
{
    FILE *log = popen("dmesg 2>/dev/null", "r");
    if (!log)
        return 0;
    int count = 0;
    char line[1024];
    while (std::fgets(line, sizeof line, log))
        count += std::strstr(line, "neighbor table overflow") != nullptr;
    pclose(log);
    return count;
}

} // namespace

namespace {

// Takes CAP_NET_RAW out of the calling thread's effective capabilities, as for a user
// without it; ping sockets stay open to it through ping_group_range.
bool dropRawSocketCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_TO_INDEX(CAP_NET_RAW)].effective &= ~CAP_TO_MASK(CAP_NET_RAW);
    return syscall(SYS_capset, &header, data) == 0;
}

struct WideSweep
{
    std::vector<std::string> seen;
    std::vector<std::string> rows;
    std::size_t sent = 0;
};

// Sweeps the wide network with the parallel sweep, on a thread that may lack CAP_NET_RAW.
WideSweep sweepWideNetwork(const LookupOptions &options, bool withRawSockets)
{
    RunningFlag running;
    HandOverQueue queue;
    const auto range = ParseAddressRange(lab::WideFirst, lab::WideLast);
    EXPECT_TRUE(range);
    std::thread([&] {
        if (!withRawSockets) {
            EXPECT_TRUE(dropRawSocketCapability());
        }
        ParallelSweepThreadProc(
            ParallelSweepJob{*range, running.raise(), running, queue, options, 500});
    }).join();

    WideSweep swept;
    swept.seen = withoutRoundTrips(describe(queue.takeAll()));
    for (const auto &text : swept.seen) {
        swept.sent += text.starts_with("log:ICMP: Sending:");
        if (text.starts_with("row:"))
            swept.rows.push_back(text.substr(4));
    }
    return swept;
}

// The part of a sweep's log from one address's sending line to the next one's after last.
std::vector<std::string> slice(const std::vector<std::string> &seen, const std::string &first,
                               const std::string &afterLast)
{
    const auto sending = [](const std::string &host) {
        return "log:ICMP: Sending:56 bytes to (" + host + ")";
    };
    const auto begin = std::find(seen.begin(), seen.end(), sending(first));
    const auto end = std::find(begin, seen.end(), sending(afterLast));
    return std::vector<std::string>(begin, end);
}

} // namespace

// Four thousand on-link addresses, most of them vacant. Asked by ARP, each vacant one costs a
// broadcast; without CAP_NET_RAW the kernel resolves each, holding a neighbour entry that the
// sweep must budget. Either way every live host is found, the log is the same and a slice of it
// is what the sequential sweep writes, and the table, shared with every other program, never
// overflows.
TEST(WideOnLinkNetwork, EveryLiveHostIsFoundAlikeAskedByArpOrByTheKernel)
{
    if (!lab::present())
        GTEST_SKIP() << "needs the network lab";
    LookupOptions options;
    const int overflowsBefore = neighbourTableOverflows();
    const WideSweep byArp = sweepWideNetwork(options, true);
    const WideSweep byKernel = sweepWideNetwork(options, false);

    EXPECT_EQ(byArp.sent, 16u * 254);
    const std::vector<std::string> live(std::begin(lab::WideLive), std::end(lab::WideLive));
    EXPECT_EQ(byArp.rows, live);
    EXPECT_EQ(byKernel.rows, live);
    EXPECT_EQ(byArp.seen, byKernel.seen);
    EXPECT_EQ(neighbourTableOverflows(), overflowsBefore);

    // The sequential sweep of a /26 of it, with a live host inside.
    HandOverQueue queue;
    RunningFlag running;
    IcmpClient client;
    client.SetReceiveTimeout(200);
    const ReplyHandler replies{client, options, queue};
    const auto range = ParseAddressRange("198.18.20.1", "198.18.20.62");
    ASSERT_TRUE(range);
    SweepThreadProc(SweepJob{*range, running.raise(), running, client, queue});
    auto sequential = withoutRoundTrips(describe(queue.takeAll()));
    ASSERT_EQ(sequential.back(), "ended");
    sequential.pop_back();
    EXPECT_EQ(slice(byArp.seen, "198.18.20.1", "198.18.20.63"), sequential);
}

// A flood of ARP replies, forged and gratuitous, a hundred thousand a second, while the
// sweep asks: what it writes is what the sequential sweep wrote before the flood.
TEST(ArpFlood, ChangesNothingTheSweepWrites)
{
    if (!lab::present())
        GTEST_SKIP() << "needs the network lab";
    LookupOptions options;
    options.retrieveHostName = false;
    HandOverQueue queue;
    RunningFlag running;
    IcmpClient client;
    client.SetReceiveTimeout(500);
    const ReplyHandler replies{client, options, queue};
    const auto sweepOf = [&](const std::string &first, const std::string &last, bool parallel) {
        const auto range = ParseAddressRange(first, last);
        EXPECT_TRUE(range);
        if (parallel)
            ParallelSweepThreadProc(
                ParallelSweepJob{*range, running.raise(), running, queue, options, 500});
        else
            SweepThreadProc(SweepJob{*range, running.raise(), running, client, queue});
        return withoutRoundTrips(describe(queue.takeAll()));
    };
    const auto before = sweepOf("198.18.7.1", "198.18.7.14", false);
    const std::string flooding = lab::hostile::addressOf(lab::hostile::ArpMode::Flood);
    const auto flooded = sweepOf(flooding, flooding, true); // the flood begins
    EXPECT_EQ(flooded,
              (std::vector<std::string>{"log:ICMP: Sending:56 bytes to (" + flooding + ")",
                                        "log:ICMP: Cannot ping host: Status = 0", "ended"}));
    EXPECT_EQ(sweepOf("198.18.7.1", "198.18.7.14", true), before);
}

#include "core/lookup/neighbour_table.h"
#include "core/parallel/parallel_sweep.h"
#include "core/sequential/sweep.h"
#include "core/session/sweep_session.h"

#include "tests/core/change_log.h"
#include "tests/core/lab_change.h"
#include "tests/core/raw_capability.h"
#include "tests/lab/hostile_modes.h"
#include "tests/lab/lab_hosts.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A session as the main window has one, without the window, sweeping with either engine.
class ParallelSweepFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!lab::present())
            GTEST_SKIP() << "needs the network lab";
    }

    std::vector<std::string> sweep(const char *first, const char *last, bool parallel)
    {
        const auto range = parseAddressRange(first, last);
        EXPECT_TRUE(range);
        EXPECT_TRUE(start(*range, parallel ? SweepSession::Engine::Parallel
                                           : SweepSession::Engine::Sequential));
        return finish();
    }

    // A sweep through the session, with the fixture's options and time-out.
    bool start(const AddressRange &range, SweepSession::Engine engine)
    {
        session.setRetrieveMac(options.retrieveMac);
        session.setRetrieveHostName(options.retrieveHostName);
        session.setShowArpOnly(options.showArpOnly);
        session.setTimeout(timeoutMs);
        return session.startSweep(range, engine);
    }

    // A parallel sweep with its job adjusted first: for what the session leaves to the engine
    // (the socket kind, the threads of the names), the job is made from the session's parts
    // by hand, with the fixture's options and time-out. Should it not end by itself within half a
    // minute, far longer than any of these sweeps needs, it is stopped, so that a sweep that would
    // never end fails its test instead of holding the run.
    std::vector<std::string> parallelSweep(const char *first, const char *last,
                                           const std::function<void(ParallelSweepJob &)> &adjust)
    {
        const auto range = parseAddressRange(first, last);
        EXPECT_TRUE(range);
        const std::uint64_t token = running.raise();
        EXPECT_TRUE(threads.start([&, range = *range, token] {
            ParallelSweepJob job{range, token, running, queue, options, timeoutMs};
            adjust(job);
            runParallelSweep(job);
        }));
        std::vector<std::string> seen;
        for (int wait = 0; wait < 3000 && std::ranges::find(seen, "ended") == seen.end(); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            for (auto &text : describe(queue.takeAll()))
                seen.push_back(std::move(text));
        }
        running.lower();
        for (auto &text : finish())
            seen.push_back(std::move(text));
        return seen;
    }

    std::vector<std::string> finish()
    {
        session.waitForWorkers();
        threads.joinAll();
        auto seen = describe(session.handOver().takeAll());
        for (auto &text : describe(queue.takeAll()))
            seen.push_back(std::move(text));
        return seen;
    }

    SweepSession session;
    // What every sweep looks up and how long each echo waits, the session's and those made
    // by hand alike.
    LookupOptions options;
    int timeoutMs = IcmpClient().receiveTimeout();
    // The flag and the queue of the sweeps made by hand.
    RunningFlag running;
    HandOverQueue queue;
    // The threads of the sweeps made by hand; joined before anything they use goes.
    SweepThreads threads;
};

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

const SocketKind BothKinds[] = {SocketKind::PingSocket, SocketKind::RawSocket};

const char *kindName(SocketKind kind)
{
    return kind == SocketKind::PingSocket ? "ping socket" : "raw socket";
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
        EXPECT_FALSE(session.isSweeping());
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
    timeoutMs = 700;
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
    timeoutMs = 1500;
    const auto range = parseAddressRange("198.18.0.1", "198.18.0.254");
    session.setParallelPace(20.0);
    ASSERT_TRUE(start(*range, SweepSession::Engine::Parallel));
    std::vector<std::string> seen;
    for (int i = 0; i < 500 && seen.empty(); ++i) {
        seen = describe(session.handOver().takeAll());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150)); // a few more echoes go out
    session.stop();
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
    EXPECT_TRUE(session.handOver().takeAll().empty());
}

// ARP replies that are no true answer: gratuitous ones, one for another address, one cut
// short, one after the deadline; and for a live host a second reply from a forged hardware
// address after the true one. Asked by ARP or by the kernel, the sweep writes the same, the
// vacant addresses stay vacant without a neighbour entry, and the live host's MAC is the
// first reply's.
TEST_F(ParallelSweepFixture, ArpRepliesThatAreNoTrueAnswerCountForNothing)
{
    using lab::hostile::ArpMode;
    timeoutMs = 500;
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
        const auto range = parseAddressRange(held.first, held.last);
        NeighbourLookups holdingUp;
        holdingUp.macAddress = [&held](std::string &address) {
            if (address == held.heldUpBy)
                std::this_thread::sleep_for(std::chrono::milliseconds(held.holdMs));
            return false;
        };
        holdingUp.hostName = [](const std::string &) { return std::string(); };
        SweepSession heldUp(SweepThreads::defaultStarter, holdingUp);
        heldUp.setTimeout(held.timeoutMs);
        ASSERT_TRUE(heldUp.startSweep(*range, SweepSession::Engine::Parallel));
        heldUp.waitForWorkers();
        std::vector<std::string> rows;
        for (const auto &text : describe(heldUp.handOver().takeAll()))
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
    const auto range = parseAddressRange(lab::WideFirst, lab::WideLast);
    EXPECT_TRUE(range);
    std::thread([&] {
        if (!withRawSockets) {
            EXPECT_TRUE(dropRawSocketCapability());
        }
        runParallelSweep(ParallelSweepJob{*range, running.raise(), running, queue, options, 500});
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
    client.setReceiveTimeout(200);
    const ReplyHandler replies{client, options, queue};
    const auto range = parseAddressRange("198.18.20.1", "198.18.20.62");
    ASSERT_TRUE(range);
    runSequentialSweep(SweepJob{*range, running.raise(), running, client, queue});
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
    client.setReceiveTimeout(500);
    const ReplyHandler replies{client, options, queue};
    const auto sweepOf = [&](const std::string &first, const std::string &last, bool parallel) {
        const auto range = parseAddressRange(first, last);
        EXPECT_TRUE(range);
        if (parallel)
            runParallelSweep(
                ParallelSweepJob{*range, running.raise(), running, queue, options, 500});
        else
            runSequentialSweep(SweepJob{*range, running.raise(), running, client, queue});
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

// A blackhole route refuses every send, as a full queue does, but it never drains: each
// address ends with the error the sequential sweep writes for it, and the sweep ends.
TEST_F(ParallelSweepFixture, ARouteThatRefusesEverySendEndsWithTheSequentialSweepsErrors)
{
    options.retrieveHostName = false;
    const LabChange blackhole("ip route add blackhole 198.18.9.0/24",
                              "ip route del blackhole 198.18.9.0/24");
    ASSERT_TRUE(blackhole.made());
    for (const SocketKind kind : BothKinds) {
        SCOPED_TRACE(kindName(kind));
        const auto sequential = sweep("198.18.9.1", "198.18.9.3", false);
        ASSERT_EQ(sequential.size(), 7u);
        EXPECT_EQ(sequential[1], "log:ICMP: Error: Cannot send an echo request to 198.18.9.1: "
                                 "Invalid argument.");
        const auto parallel = parallelSweep(
            "198.18.9.1", "198.18.9.3", [kind](ParallelSweepJob &job) { job.socketKind = kind; });
        EXPECT_EQ(parallel, sequential);
    }
}

// The hostile host answers 400 ms late. With a shorter time-out the first sweep rightly shows
// no answer; the next one, started at once on a new socket that may carry the same
// identifier and starts its sequence numbers again, must not take the first one's late
// answer for its own.
TEST_F(ParallelSweepFixture, ALateAnswerToOneSweepIsNotCreditedToTheNext)
{
    options.retrieveMac = false;
    options.retrieveHostName = false;
    const std::string late = lab::hostile::addressOf(lab::hostile::Mode::Late);
    for (const SocketKind kind : BothKinds) {
        SCOPED_TRACE(kindName(kind));
        for (int sweepNumber = 1; sweepNumber <= 2; ++sweepNumber) {
            SCOPED_TRACE(sweepNumber);
            const auto seen =
                parallelSweep(late.c_str(), late.c_str(), [kind](ParallelSweepJob &job) {
                    job.socketKind = kind;
                    job.timeoutMs = lab::hostile::LateByMs * 3 / 4;
                });
            EXPECT_EQ(seen, (std::vector<std::string>{
                                "log:ICMP: Sending:56 bytes to (" + late + ")",
                                "log:ICMP: Cannot ping host: Status = 0", "ended"}));
        }
        // The second sweep's own late answer comes before the next kind's sweep starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(lab::hostile::LateByMs));
    }
}

// A time-out of 0 takes one look at what has already come, as the sequential sweep does. On
// loopback every answer is normally there by the look; on a busy machine the kernel now and
// then delivers them a few microseconds after it, so one of three sweeps must show them all.
TEST_F(ParallelSweepFixture, ATimeOutOfZeroTakesWhatHasAlreadyCome)
{
    options.retrieveMac = false;
    options.retrieveHostName = false;
    std::vector<std::string> everyAddress;
    for (int n = 1; n <= 10; ++n)
        everyAddress.push_back("127.0.0." + std::to_string(n));
    for (const SocketKind kind : BothKinds) {
        SCOPED_TRACE(kindName(kind));
        std::vector<std::string> rows;
        for (int attempt = 0; attempt < 3 && rows != everyAddress; ++attempt) {
            const auto seen =
                parallelSweep("127.0.0.1", "127.0.0.10", [kind](ParallelSweepJob &job) {
                    job.socketKind = kind;
                    job.timeoutMs = 0;
                });
            EXPECT_EQ(sentAddresses(seen), everyAddress);
            EXPECT_EQ(seen.back(), "ended");
            rows = rowsOf(seen);
        }
        EXPECT_EQ(rows, everyAddress);
    }
}

namespace {

// Starts the first threads asked for as the real starter does, then fails as it does when
// the system has no thread left: with a thread that is not joinable.
SweepThreads::Starter startingAtMost(int threads)
{
    return [left = std::make_shared<int>(threads)](std::function<void()> task) {
        if (*left == 0)
            return std::thread();
        --*left;
        return SweepThreads::defaultStarter(std::move(task));
    };
}

} // namespace

// The names are looked up on threads of their own. Without even one the sweep writes the
// system's reason and ends, and the window goes idle; with fewer than it asks for, the
// names only come slower.
TEST_F(ParallelSweepFixture, WithoutAThreadForTheNamesTheSweepEndsWithTheReason)
{
    const auto seen = parallelSweep(lab::EchoHost, lab::EchoHost, [](ParallelSweepJob &job) {
        job.startThread = startingAtMost(0);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"log:ICMP: Error: Resource temporarily unavailable",
                                              "ended"}));
    EXPECT_FALSE(running.isRaised());

    const auto sequential = withoutRoundTrips(sweep("198.18.0.1", "198.18.0.6", false));
    const auto oneThread =
        withoutRoundTrips(parallelSweep("198.18.0.1", "198.18.0.6", [](ParallelSweepJob &job) {
            job.startThread = startingAtMost(1);
        }));
    EXPECT_EQ(oneThread, sequential);
}

namespace {

// A name server on the lab's resolver address that reads every question and answers none.
class SilentNameServer
{
public:
    SilentNameServer() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound_ = fd_ >= 0 &&
                 bind(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~SilentNameServer()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    SilentNameServer(const SilentNameServer &) = delete;
    SilentNameServer &operator=(const SilentNameServer &) = delete;

    bool bound() const { return bound_; }

    // Waits for the first question, at most ten seconds.
    bool asked()
    {
        pollfd watched{fd_, POLLIN, 0};
        if (poll(&watched, 1, 10000) != 1)
            return false;
        char question[512];
        return recv(fd_, question, sizeof question, 0) > 0;
    }

private:
    int fd_;
    bool bound_ = false;
};

} // namespace

// Stop while a name server holds a name: the sweep ends at once where the name is pending,
// rather than when the name server gives up, so the status line's "up to" holds. The
// nameless host's name is asked of the name server, which the lab's resolver waits a second
// for; the block of that host would show only after that, so it must not show.
TEST_F(ParallelSweepFixture, StopAbandonsANamePendingAtANameServerThatNeverAnswers)
{
    SilentNameServer nameServer;
    ASSERT_TRUE(nameServer.bound());
    const auto range = parseAddressRange(lab::NamelessHost, lab::NamelessHost);
    ASSERT_TRUE(start(*range, SweepSession::Engine::Parallel));
    ASSERT_TRUE(nameServer.asked());
    session.stop();
    EXPECT_EQ(finish(), std::vector<std::string>{});
}

// A slow link whose queue drops what does not fit, and 250 live hosts behind it. The sweep
// learns of the echoes the queue drops from the socket, and of the kernel's own ARP requests,
// and the echoes it held for them, from the queue's drop count: every host is found, whether
// its neighbour entry is known, asked for by ARP by the sweep, or resolved by the kernel.
// Floods the queue, so it runs alone.
TEST(SlowLink, NoLiveHostIsLostToAQueueThatDrops)
{
    if (!lab::present())
        GTEST_SKIP() << "needs the network lab";
    struct Case
    {
        const char *name;
        bool neighboursKnown;
        bool withRawSockets; // without, the kernel resolves every neighbour
        SocketKind kind;
    };
    const Case cases[] = {
        {"known neighbours, ping socket", true, true, SocketKind::PingSocket},
        {"known neighbours, raw socket", true, true, SocketKind::RawSocket},
        {"asked by ARP, ping socket", false, true, SocketKind::PingSocket},
        {"asked by ARP, raw socket", false, true, SocketKind::RawSocket},
        {"resolved by the kernel, ping socket", false, false, SocketKind::PingSocket},
    };
    LookupOptions options;
    options.retrieveMac = false;
    options.retrieveHostName = false;
    const LabChange slowLink("tc qdisc add dev lab0 root tbf rate 1mbit burst 3000 limit 3000",
                             "tc qdisc del dev lab0 root");
    ASSERT_TRUE(slowLink.made());
    const auto range = parseAddressRange(lab::ManyLiveFirst, lab::ManyLiveLast);
    ASSERT_TRUE(range);
    std::string mac = lab::EchoHostMac;
    std::ranges::replace(mac, '-', ':'); // as ip writes it, not as the log does
    const std::string knowNeighbours = "for n in $(seq 1 " + std::to_string(lab::ManyLiveCount) +
                                       "); do echo \"neigh replace 198.18.12.$n lladdr " + mac +
                                       " nud permanent dev lab0\"; done | ip -batch -";
    for (const Case &sweep : cases) {
        SCOPED_TRACE(sweep.name);
        ASSERT_EQ(std::system("ip neigh flush to 198.18.12.0/24 nud all"), 0);
        if (sweep.neighboursKnown) {
            ASSERT_EQ(std::system(knowNeighbours.c_str()), 0);
        }
        RunningFlag running;
        HandOverQueue queue;
        std::thread([&] {
            if (!sweep.withRawSockets) {
                EXPECT_TRUE(dropRawSocketCapability());
            }
            ParallelSweepJob job{*range, running.raise(), running, queue, options, 1000};
            job.socketKind = sweep.kind;
            runParallelSweep(job);
        }).join();
        EXPECT_EQ(rowsOf(describe(queue.takeAll())).size(),
                  static_cast<std::size_t>(lab::ManyLiveCount));
    }
    std::system("ip neigh flush to 198.18.12.0/24 nud all");
}

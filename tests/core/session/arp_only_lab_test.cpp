#include "core/session/sweep_session.h"

#include "tests/core/change_log.h"
#include "tests/core/raw_capability.h"
#include "tests/lab/lab_hosts.h"
#include "tests/lab/ping_sockets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// How a sweep reaches the lab: its engine, whether ping sockets are open (else the echoes go
// through a raw socket), and whether its thread has CAP_NET_RAW (without it the parallel
// engine leaves ARP to the kernel).
struct Way
{
    const char *name;
    SweepSession::Engine engine;
    bool pingSockets;
    bool rawCapability;
    bool asksByArpItself;
};

const Way Ways[] = {
    {"sequential, ping socket", SweepSession::Engine::Sequential, true, true, false},
    {"sequential, raw socket", SweepSession::Engine::Sequential, false, true, false},
    {"parallel, ping socket", SweepSession::Engine::Parallel, true, true, true},
    {"parallel, raw socket", SweepSession::Engine::Parallel, false, true, true},
    {"parallel without CAP_NET_RAW", SweepSession::Engine::Parallel, true, false, false},
    {"sequential without CAP_NET_RAW", SweepSession::Engine::Sequential, true, false, false},
};

SweepThreads::Starter starterFor(const Way &way)
{
    if (way.rawCapability)
        return SweepThreads::defaultStarter;
    return startingWithoutRawCapability([] { ADD_FAILURE() << "CAP_NET_RAW stayed"; });
}

struct Swept
{
    std::vector<std::string> seen;
    SweepProgress::Reading reading;
    // Whether the session said, as the window asks it before the sweep, that the sweep would
    // not ask by ARP itself (and so the sweep history keeps what it could not look for).
    bool toldNotAsking = false;
};

// Whether the session tells a window without CAP_NET_RAW that the sweep will not ask by ARP.
bool tellsNotAsking(const SweepSession &session, const AddressRange &range, const Way &way)
{
    if (way.rawCapability)
        return session.whyNotAskingByArp(range, way.engine).has_value();
    EXPECT_TRUE(dropRawSocketCapability());
    const bool told = session.whyNotAskingByArp(range, way.engine).has_value();
    EXPECT_TRUE(raiseRawSocketCapability());
    return told;
}

// The kernel's neighbour entry for host on the lab's link goes, as if the kernel had never
// asked for it.
void forgetNeighbour(const std::string &host)
{
    EXPECT_EQ(std::system(("ip neigh flush to " + host + " dev lab0").c_str()), 0);
}

Swept sweep(const Way &way, const char *first, const char *last, bool showArpOnly)
{
    lab::PingSockets pingSockets(way.pingSockets);
    SweepSession session(starterFor(way));
    session.setTimeout(400);
    session.setShowArpOnly(showArpOnly);
    const auto range = parseAddressRange(first, last);
    EXPECT_TRUE(range);
    const bool told = tellsNotAsking(session, *range, way);
    auto progress = std::make_shared<SweepProgress>();
    EXPECT_TRUE(session.startSweep(*range, way.engine, progress));
    session.waitForWorkers();
    return {describe(session.handOver().takeAll()), progress->read(), told};
}

// What follows an address's sending line, up to the next one.
std::vector<std::string> blockOf(const std::vector<std::string> &seen, const std::string &host)
{
    const auto begin =
        std::find(seen.begin(), seen.end(), "log:ICMP: Sending:56 bytes to (" + host + ")");
    if (begin == seen.end())
        return {};
    const auto end = std::find_if(begin + 1, seen.end(), [](const std::string &text) {
        return text.starts_with("log:ICMP: Sending:") || text == "ended";
    });
    return {begin + 1, end};
}

bool has(const std::vector<std::string> &seen, const std::string &text)
{
    return std::find(seen.begin(), seen.end(), text) != seen.end();
}

class ArpOnlyHosts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!lab::present())
            GTEST_SKIP() << "needs the network lab";
    }
};

} // namespace

// A host that answers ARP but drops every echo gets a row with the option on, by either engine
// and socket: its MAC from the ARP answer, its name, a mark; its block adds one line to what
// the sequential sweep writes. With the option off the log and the table stay as they were,
// and only the count tells of it. A vacant address is no such host. Where the sweep leaves ARP
// to the kernel, the host is one the kernel holds no entry for, so that it asks during the
// sweep (the sweep before left one).
TEST_F(ArpOnlyHosts, GetARowWithTheOptionOnAndACountEitherWay)
{
    const std::string silent = lab::SilentHost;
    for (const Way &way : Ways) {
        SCOPED_TRACE(way.name);
        if (!way.rawCapability)
            forgetNeighbour(silent);
        const Swept on = sweep(way, lab::EchoHost, lab::Vacant, true);
        EXPECT_EQ(blockOf(on.seen, silent),
                  (std::vector<std::string>{
                      "log:ICMP: Cannot ping host: Status = 0",
                      "log:ARP: " + silent + " answered ARP, not the echo: " + lab::SilentHostMac,
                      "row:" + silent, "mark:arp-only", std::string("mac:") + lab::SilentHostMac,
                      "log:Detecting Device Name...", std::string("name:") + lab::SilentHostName,
                      std::string("log:Found: ") + lab::SilentHostName}));
        EXPECT_EQ(blockOf(on.seen, lab::Vacant),
                  (std::vector<std::string>{"log:ICMP: Cannot ping host: Status = 0"}));
        EXPECT_EQ(on.reading.answeredOnlyArp, 1u);
        EXPECT_EQ(on.reading.answered, 1u);

        if (!way.rawCapability)
            forgetNeighbour(silent);
        const Swept off = sweep(way, lab::EchoHost, lab::Vacant, false);
        EXPECT_EQ(blockOf(off.seen, silent),
                  (std::vector<std::string>{"log:ICMP: Cannot ping host: Status = 0"}));
        EXPECT_FALSE(has(off.seen, "row:" + silent));
        EXPECT_EQ(off.reading.answeredOnlyArp, 1u);
    }
}

// A neighbour entry left from an earlier sweep tells nothing of now: a host that ignores ping
// is counted only once this sweep has heard it answer ARP, and a host that left is not counted
// from the entry it left. Each entry is made a while before the sweep, stale (as the kernel
// leaves one after its reachable time) or reachable (as right after an earlier sweep), with the
// card the host has or had. Both engines ask by ARP where they may (CAP_NET_RAW). Without it
// the kernel does not ask again within the echo's time-out, so neither host is counted, and the
// session says beforehand that the sweep will not ask, so that the history does not call the
// host that was found before gone.
TEST_F(ArpOnlyHosts, AnEntryLeftFromAnEarlierSweepCountsOnlyWhenTheHostAnswersNow)
{
    struct Case
    {
        const char *host;
        const char *card;
        bool answers;
    };
    const Case cases[] = {
        {lab::SilentHost, "02:1a:00:00:00:03", true}, // ignores ping, still there
        {lab::Vacant, "02:1a:00:00:00:99", false},    // left
    };
    for (const Way &way : Ways) {
        if (!way.pingSockets)
            continue;
        for (const char *state : {"stale", "reachable"}) {
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(way.name) + ", " + state + " entry for " + c.host);
                const std::string entry = std::string(c.host) + " dev lab0";
                ASSERT_EQ(std::system(
                              ("ip neigh replace " + entry + " lladdr " + c.card + " nud " + state)
                                  .c_str()),
                          0);
                // Older than the sweep's echo: from before it.
                std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                const Swept swept = sweep(way, c.host, c.host, true);
                std::system(("ip neigh del " + entry).c_str());
                const bool counted = c.answers && way.rawCapability;
                EXPECT_EQ(has(swept.seen, "row:" + std::string(c.host)), counted);
                EXPECT_EQ(swept.reading.answeredOnlyArp, counted ? 1u : 0u);
                EXPECT_EQ(swept.toldNotAsking, !way.rawCapability);
            }
        }
    }
}

// Two cards answer ARP for one address: a parallel sweep that asks by ARP itself says so once
// in the log, marks the row's MAC with both, and counts the conflict. The kernel keeps the
// first answer only, so the other ways list the host with one of the two MACs.
TEST_F(ArpOnlyHosts, TwoCardsForOneAddressAreAConflict)
{
    const std::string conflict = lab::Conflict;
    for (const Way &way : Ways) {
        SCOPED_TRACE(way.name);
        if (!way.rawCapability)
            forgetNeighbour(conflict); // so that the kernel asks during the sweep
        const Swept swept = sweep(way, lab::Conflict, lab::Conflict, true);
        const std::vector<std::string> block = blockOf(swept.seen, conflict);
        EXPECT_TRUE(has(block, "row:" + conflict));
        EXPECT_TRUE(has(block, std::string("mac:") + lab::ConflictMacs[0]) ||
                    has(block, std::string("mac:") + lab::ConflictMacs[1]));
        const auto conflictLines = std::count_if(block.begin(), block.end(), [&](auto &text) {
            return text.starts_with("log:ARP: address conflict: " + conflict + " is claimed by ");
        });
        const auto marks = std::find_if(block.begin(), block.end(), [](const std::string &text) {
            return text.starts_with("mark:conflict ");
        });
        if (way.asksByArpItself) {
            EXPECT_EQ(conflictLines, 1);
            ASSERT_NE(marks, block.end());
            for (const char *mac : lab::ConflictMacs)
                EXPECT_NE(marks->find(mac), std::string::npos) << *marks;
            EXPECT_EQ(swept.reading.conflicts, 1u);
        } else {
            EXPECT_EQ(conflictLines, 0);
            EXPECT_EQ(swept.reading.conflicts, 0u);
        }
    }
}

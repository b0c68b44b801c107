#include "core/sweep/reply_handling.h"

#include "tests/core/change_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

EchoReply answer(const std::string &from, std::uint32_t milliseconds)
{
    return EchoReply{76, from, 0, milliseconds};
}

// Lookups that answer from fixed values and count their calls.
struct FakeLookups
{
    std::string mac;  // empty: the MAC lookup fails
    std::string name; // empty: no reverse name
    int calls = 0;

    NeighbourLookups get()
    {
        return {[this](std::string &address) {
                    ++calls;
                    if (mac.empty())
                        return false;
                    address = mac;
                    return true;
                },
                [this](const std::string &) {
                    ++calls;
                    return name;
                }};
    }
};

struct ReplyCase
{
    const char *what;
    EchoReply reply;
    bool retrieveMac;
    bool retrieveName;
    std::string mac;
    std::string name;
    std::vector<std::string> expected;
};

} // namespace

TEST(ReplyHandler, LogsAndFillsTheRowAsTheOptionsSay)
{
    const std::vector<ReplyCase> cases = {
        {"no reply within the time-out",
         EchoReply{},
         true,
         true,
         "00-1A-2B-3C-4D-5E",
         "host",
         {"log:ICMP: Cannot ping host: Status = 0"}},
        {"both lookups found something",
         answer("192.168.1.10", 3),
         true,
         true,
         "00-1A-2B-3C-4D-5E",
         "host.example.test",
         {"log:ICMP: Received 76 bytes from 192.168.1.10 in 3 msecs", "row:192.168.1.10",
          "log:Detecting MAC Address...", "mac:00-1A-2B-3C-4D-5E", "log:Found: 00-1A-2B-3C-4D-5E",
          "log:Detecting Device Name...", "name:host.example.test",
          "log:Found: host.example.test"}},
        {"both lookups failed",
         answer("192.168.1.11", 0),
         true,
         true,
         "",
         "",
         {"log:ICMP: Received 76 bytes from 192.168.1.11 in 0 msecs", "row:192.168.1.11",
          "log:Detecting MAC Address...", "mac:Unknown", "log:Failed",
          "log:Detecting Device Name...", "name:Unknown", "log:Failed"}},
        {"both options off",
         answer("127.0.0.1", 0),
         false,
         false,
         "00-1A-2B-3C-4D-5E",
         "host",
         {"log:ICMP: Received 76 bytes from 127.0.0.1 in 0 msecs", "row:127.0.0.1", "mac:n/a",
          "name:n/a"}},
        {"only the MAC option on",
         answer("10.0.0.1", 12),
         true,
         false,
         "02-00-00-00-00-01",
         "",
         {"log:ICMP: Received 76 bytes from 10.0.0.1 in 12 msecs", "row:10.0.0.1",
          "log:Detecting MAC Address...", "mac:02-00-00-00-00-01", "log:Found: 02-00-00-00-00-01",
          "name:n/a"}},
        {"only the name option on, no reverse entry",
         answer("10.0.0.2", 1),
         false,
         true,
         "02-00-00-00-00-01",
         "",
         {"log:ICMP: Received 76 bytes from 10.0.0.2 in 1 msecs", "row:10.0.0.2", "mac:n/a",
          "log:Detecting Device Name...", "name:Unknown", "log:Failed"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LookupOptions options;
        options.retrieveMac = c.retrieveMac;
        options.retrieveHostName = c.retrieveName;
        FakeLookups lookups{c.mac, c.name};
        HandOverQueue queue;
        IcmpClient client;
        const ReplyHandler handler(client, options, queue, lookups.get());
        client.onReply(c.reply); // as the client calls it after an echo
        EXPECT_EQ(describe(queue.takeAll()), c.expected);
    }
}

// The host is asked only when the resolver has no name, and its name says where it came
// from just before its cell; with the option off nobody is asked.
TEST(ReplyHandler, AsksTheHostOnlyForANameTheResolverLacks)
{
    const struct
    {
        const char *what;
        std::string resolverName;
        std::optional<FoundName> hostsAnswer;
        bool retrieveName;
        std::vector<std::string> nameChanges;
        int asked;
    } cases[] = {
        {"the resolver's name stays",
         "host.lab.test",
         FoundName{"other.local", NameSource::Mdns},
         true,
         {"name:host.lab.test", "log:Found: host.lab.test"},
         0},
        {"the host's own name",
         "",
         FoundName{"DESKTOP-7", NameSource::NetBios},
         true,
         {"from:netbios", "name:DESKTOP-7", "log:Found: DESKTOP-7"},
         1},
        {"no answer from the host", "", std::nullopt, true, {"name:Unknown", "log:Failed"}, 1},
        {"names not asked for",
         "",
         FoundName{"x.local", NameSource::Llmnr},
         false,
         {"name:n/a"},
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LookupOptions options;
        options.retrieveMac = false;
        options.retrieveHostName = c.retrieveName;
        FakeLookups fake{"", c.resolverName};
        NeighbourLookups lookups = fake.get();
        int asked = 0;
        lookups.askHost = [&](const std::string &address, const std::string &) {
            EXPECT_EQ(address, "10.0.0.3");
            ++asked;
            return c.hostsAnswer;
        };
        HandOverQueue queue;
        IcmpClient client;
        const ReplyHandler handler(client, options, queue, lookups);
        handler(answer("10.0.0.3", 1));
        auto seen = describe(queue.takeAll());
        seen.erase(seen.begin(), std::find(seen.begin(), seen.end(), "mac:n/a") + 1);
        if (c.retrieveName)
            seen.erase(seen.begin()); // "Detecting Device Name..."
        EXPECT_EQ(seen, c.nameChanges);
        EXPECT_EQ(asked, c.asked);
    }
}

// The host is asked with the MAC its row shows, so that only that card can name it; with
// no MAC found or none asked for, it is asked with none.
TEST(ReplyHandler, AsksTheHostWithTheMacItsRowShows)
{
    const struct
    {
        const char *what;
        bool retrieveMac;
        std::string found;
        std::string asked;
    } cases[] = {
        {"MAC found", true, "02-1A-00-00-05-01", "02-1A-00-00-05-01"},
        {"no MAC found", true, "", ""},
        {"MAC not asked for", false, "02-1A-00-00-05-01", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LookupOptions options;
        options.retrieveMac = c.retrieveMac;
        FakeLookups fake{c.found, ""};
        NeighbourLookups lookups = fake.get();
        std::optional<std::string> askedWith;
        lookups.askHost = [&](const std::string &, const std::string &mac) {
            askedWith = mac;
            return std::optional<FoundName>{};
        };
        HandOverQueue queue;
        IcmpClient client;
        const ReplyHandler handler(client, options, queue, lookups);
        handler(answer("10.0.0.3", 1));
        EXPECT_EQ(askedWith, c.asked);
    }
}

TEST(ReplyHandler, CellsGoToTheRowTheSameReplyAdded)
{
    LookupOptions options;
    FakeLookups lookups{"02-00-00-00-00-01", "a"};
    HandOverQueue queue;
    IcmpClient client;
    const ReplyHandler handler(client, options, queue, lookups.get());
    handler(answer("10.0.0.1", 0));
    handler(answer("10.0.0.1", 0));

    std::vector<std::uint64_t> rows;
    std::vector<std::uint64_t> cellRows;
    for (const auto &change : queue.takeAll()) {
        if (const auto *row = std::get_if<handover::RowAdded>(&change))
            rows.push_back(row->row);
        if (const auto *cell = std::get_if<handover::CellSet>(&change))
            cellRows.push_back(cell->row);
    }
    ASSERT_EQ(rows.size(), 2u); // a host that answers twice gets two rows
    EXPECT_NE(rows[0], rows[1]);
    EXPECT_EQ(cellRows, (std::vector<std::uint64_t>{rows[0], rows[0], rows[1], rows[1]}));
    EXPECT_EQ(lookups.calls, 4); // nothing is cached
}

TEST(HandOverQueue, WakesTheUserInterfaceOncePerBatch)
{
    HandOverQueue queue;
    int wakeUps = 0;
    queue.setWakeUp([&] { ++wakeUps; });
    queue.push(handover::LogLine{"a"});
    queue.push(handover::LogLine{"b"});
    EXPECT_EQ(wakeUps, 1);
    EXPECT_EQ(describe(queue.takeAll()), (std::vector<std::string>{"log:a", "log:b"}));
    queue.push(handover::LogLine{"c"});
    EXPECT_EQ(wakeUps, 2);
    queue.setWakeUp({});
    queue.takeAll();
    queue.push(handover::LogLine{"d"}); // the window is gone: nobody is woken
    EXPECT_EQ(wakeUps, 2);
}

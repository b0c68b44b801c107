#include "core/activity_log/address_slot.h"
#include "core/activity_log/log_store.h"
#include "core/parallel/ordered_blocks.h"
#include "core/range/address_range.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Every way of reading the store gives the lines expected, in order.
::testing::AssertionResult holds(const LogStore &store, const std::vector<std::string> &expected)
{
    if (store.lineCount() != expected.size())
        return ::testing::AssertionFailure()
               << store.lineCount() << " lines instead of " << expected.size();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (store.line(i) != expected[i])
            return ::testing::AssertionFailure()
                   << "line " << i << " is '" << store.line(i) << "', not '" << expected[i] << "'";
    }
    for (const std::uint64_t from : {std::uint64_t{0}, std::uint64_t{expected.size() / 3}}) {
        std::vector<std::string> streamed;
        store.forEachLine(from, [&](std::string_view line) {
            streamed.emplace_back(line);
            return true;
        });
        if (streamed !=
            std::vector<std::string>(expected.begin() + static_cast<long>(from), expected.end()))
            return ::testing::AssertionFailure() << "the lines from " << from << " differ";
    }
    return ::testing::AssertionSuccess();
}

// The log lines that a parallel sweep hands over for the addresses of a range, made by the
// sweep's own code: answered(i) says which addresses answer, and how.
std::vector<std::string>
sweepLines(const AddressRange &range,
           const std::function<bool(std::uint64_t, SweepBlock &)> &answered)
{
    HandOverQueue queue;
    RangeWalker walker(range);
    std::uint64_t i = 0;
    for (Octets address; walker.next(address); ++i) {
        SweepBlock block;
        block.host = dottedText(address);
        if (!answered(i, block))
            block.reply = EchoReply{0, block.host, 0, 0};
        handOverBlock(block, queue, true);
    }
    std::vector<std::string> lines;
    for (const handover::Change &change : queue.takeAll()) {
        if (const auto *line = std::get_if<handover::LogLine>(&change))
            lines.push_back(line->text);
    }
    return lines;
}

AddressRange range(Octets start, Octets end)
{
    return AddressRange{start, end};
}

bool silent(std::uint64_t, SweepBlock &)
{
    return false;
}

// Every hundredth address answers, some with a MAC and a name, one with an error, one
// claimed by two cards, one answering only ARP.
bool mixed(std::uint64_t i, SweepBlock &block)
{
    if (i % 100 != 7)
        return false;
    switch (i / 100 % 5) {
    case 0:
        block.reply = EchoReply{76, block.host, 0, static_cast<std::uint32_t>(i % 3)};
        block.found = {"02-1A-00-00-00-07", "h\xc3\xb6st-" + std::to_string(i) + ".lab.test"};
        return true;
    case 1:
        block.errorLine = "ICMP: Error: Network is unreachable";
        return true;
    case 2:
        block.reply = EchoReply{76, block.host, 0, 1};
        block.found = {std::nullopt, std::string{}, NameSource::Resolver,
                       "02-1A-00-00-00-06, 02-1A-00-00-00-66"};
        return true;
    case 3:
        block.reply = EchoReply{0, block.host, 0, 0};
        block.found.mac = "02-1A-00-00-00-08";
        block.answeredOnlyArp = true;
        return true;
    default:
        block.reply = EchoReply{76, block.host, 0, 0};
        block.found = {"", ""};
        return true;
    }
}

} // namespace

TEST(AddressSlot, CutsALineAtItsFirstAddressOnlyWhereTheTextComesBackTheSame)
{
    struct Case
    {
        std::string line;
        bool found;
        std::string before, address, after;
    };
    const std::vector<Case> cases = {
        {"ICMP: Sending:56 bytes to (10.0.0.1)", true, "ICMP: Sending:56 bytes to (", "10.0.0.1",
         ")"},
        {"ICMP: Received 76 bytes from 255.255.255.255 in 3 msecs", true,
         "ICMP: Received 76 bytes from ", "255.255.255.255", " in 3 msecs"},
        {"0.0.0.0", true, "", "0.0.0.0", ""},
        {"from 1.2.3.4 and 5.6.7.8", true, "from ", "1.2.3.4", " and 5.6.7.8"},
        {"x 01.2.3.4 then 9.9.9.9", true, "x 01.2.3.4 then ", "9.9.9.9", ""},
        {"1.2.3.4.5", false, "", "", ""},
        {"1.2.3.256", false, "", "", ""},
        {"11.2.3", false, "", "", ""},
        {"v1.2.3.4", true, "v", "1.2.3.4", ""},
        {"Found: 1.2.3.4x", true, "Found: ", "1.2.3.4", "x"},
        {"Detecting MAC Address...", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const auto slot = findAddressSlot(c.line);
        ASSERT_EQ(slot.has_value(), c.found);
        if (!slot)
            continue;
        std::string address;
        appendDotted(address, slot->address);
        EXPECT_EQ(slot->before, c.before);
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(slot->after, c.after);
    }
}

// The lines of a sweep come back byte for byte, and the silent addresses between answers
// cost one record per run, wherever the range's walk turns to the next row.
TEST(LogStore, KeepsASweepsLinesExactlyInRecordsPerRunOfSilentAddresses)
{
    struct Case
    {
        const char *name;
        AddressRange range;
        bool (*answered)(std::uint64_t, SweepBlock &);
        std::size_t mostRecords;
    };
    const std::vector<Case> cases = {
        {"silent rows of 1 to 254", range({10, 0, 0, 1}, {10, 0, 40, 254}), silent, 1},
        {"silent whole rows", range({10, 0, 0, 0}, {10, 1, 255, 255}), silent, 1},
        {"one address per row", range({10, 0, 0, 5}, {10, 0, 200, 5}), silent, 1},
        {"from mid-row to the end of /16", range({10, 0, 0, 7}, {10, 0, 255, 9}), silent, 1},
        // The third octet starts again at 2 under each second octet: a run each time.
        {"rows that do not carry", range({10, 0, 2, 1}, {10, 3, 3, 254}), silent, 4},
        {"the top of the address space", range({255, 255, 254, 1}, {255, 255, 255, 255}), silent,
         1},
        // 26 of 2,540 answer: a record each, and one for the silent run after it.
        {"mixed answers", range({10, 0, 0, 1}, {10, 0, 9, 254}), mixed, 2 * 26 + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = sweepLines(c.range, c.answered);
        LogStore store;
        for (const std::string &line : lines)
            store.appendLine(line);
        EXPECT_TRUE(holds(store, lines));
        EXPECT_LE(store.recordCount(), c.mostRecords);
    }
}

// What the user types, deletes or pastes goes where they put it, in the middle of a run of
// generated lines too; the lines around it keep their text, and the sweep goes on after it.
TEST(LogStore, TypingInsideARunKeepsEveryOtherLine)
{
    struct Edit
    {
        const char *name;
        std::uint64_t first, count;
        std::vector<std::string> lines;
    };
    const std::vector<Edit> edits = {
        {"a word into the middle of a line", 301, 1, {"ICMP: Sending:56 bytes to (10.0.0.151) x"}},
        {"Enter inside a line", 500, 1, {"ICMP: Cannot ping", " host: Status = 0"}},
        {"Backspace joins two lines", 40, 2, {"ICMP: Sending:56 bytes to (10.0.0.21)ICMP: Cannot"}},
        {"a paste between two lines", 1000, 0, {"pasted", "", "text"}},
        {"lines of two runs and an answer cut away", 1200, 900, {}},
        {"the first line", 0, 1, {"typed first"}},
        {"at the end", 0xFFFFFFFF, 0, {"after everything"}},
        {"everything replaced", 0, 0xFFFFFFFF, {"only this"}},
    };
    const std::vector<std::string> sweep = sweepLines(range({10, 0, 0, 1}, {10, 0, 9, 254}), mixed);
    for (std::size_t upTo = 0; upTo < edits.size(); ++upTo) {
        std::vector<std::string> expected = sweep;
        LogStore store;
        for (const std::string &line : sweep)
            store.appendLine(line);
        // The edits before this one as well, so that each cuts records the earlier ones left.
        for (std::size_t e = 0; e <= upTo; ++e) {
            const Edit &edit = edits[e];
            SCOPED_TRACE(edit.name);
            const std::uint64_t first = std::min<std::uint64_t>(edit.first, expected.size());
            const std::uint64_t count =
                std::min<std::uint64_t>(edit.count, expected.size() - first);
            expected.erase(expected.begin() + static_cast<long>(first),
                           expected.begin() + static_cast<long>(first + count));
            expected.insert(expected.begin() + static_cast<long>(first), edit.lines.begin(),
                            edit.lines.end());
            store.replaceLines(edit.first, edit.count, edit.lines);
            ASSERT_TRUE(holds(store, expected));
        }
        // The sweep goes on below what was typed.
        for (const std::string &line :
             sweepLines(range({10, 0, 10, 1}, {10, 0, 11, 254}), silent)) {
            store.appendLine(line);
            expected.push_back(line);
        }
        ASSERT_TRUE(holds(store, expected));
    }
}

// Lines that share no pattern (a name for every host, text pasted in) stay exact once the
// patterns run out; a text of several lines is split where the log view splits it; Clear
// empties the store.
TEST(LogStore, KeepsLinesWithoutPatternAsTextAndClears)
{
    LogStore store;
    std::vector<std::string> expected;
    for (int i = 0; i < 20'000; ++i) {
        expected.push_back("ICMP: Sending:56 bytes to (10.1." + std::to_string(i / 200) + "." +
                           std::to_string(i % 200 + 1) + ")");
        expected.push_back("Found: host-" + std::to_string(i) + ".lab.test");
    }
    for (const std::string &line : expected)
        store.appendLine(line);
    store.appendLines("caf\xc3\xa9\n\nlast\n");
    expected.insert(expected.end(), {"caf\xc3\xa9", "", "last", ""});
    EXPECT_TRUE(holds(store, expected));

    store.clear();
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(store.recordCount(), 0u);
    store.appendLines("again");
    EXPECT_TRUE(holds(store, {"again"}));
}

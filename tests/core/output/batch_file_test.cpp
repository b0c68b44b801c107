#include "core/output/batch_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

AddressRange rangeOf(Octets start, Octets end)
{
    return AddressRange{start, end};
}

struct TextCase
{
    const char *name;
    const char *command;
    const char *switches;
    AddressRange range;
    const char *expected;
};

} // namespace

TEST(BatchText, WritesOneLinePerAddressBetweenEchoOffAndPause)
{
    const std::vector<TextCase> cases = {
        {"one address", "ping", "-n 1 -w 50", rangeOf({10, 0, 0, 1}, {10, 0, 0, 1}),
         "echo off\nping 10.0.0.1 -n 1 -w 50\npause"},
        {"octet 4 fastest, each octet in its own interval", "ping", "-n 1 -w 50",
         rangeOf({10, 0, 0, 5}, {10, 0, 1, 9}),
         "echo off\n"
         "ping 10.0.0.5 -n 1 -w 50\nping 10.0.0.6 -n 1 -w 50\nping 10.0.0.7 -n 1 -w 50\n"
         "ping 10.0.0.8 -n 1 -w 50\nping 10.0.0.9 -n 1 -w 50\nping 10.0.1.5 -n 1 -w 50\n"
         "ping 10.0.1.6 -n 1 -w 50\nping 10.0.1.7 -n 1 -w 50\nping 10.0.1.8 -n 1 -w 50\n"
         "ping 10.0.1.9 -n 1 -w 50\n"
         "pause"},
        {"octets above 255 as they are", "ping", "-n 1 -w 50",
         rangeOf({1, 1, 1, 299}, {1, 1, 1, 300}),
         "echo off\nping 1.1.1.299 -n 1 -w 50\nping 1.1.1.300 -n 1 -w 50\npause"},
        {"outer blanks trimmed, inner blanks kept", " tracert ", " -h 5  -w 100 ",
         rangeOf({10, 0, 0, 1}, {10, 0, 0, 1}), "echo off\ntracert 10.0.0.1 -h 5  -w 100\npause"},
        {"control characters trimmed like blanks", "\t\x01ping\r\n", "\x1f-n 1\t",
         rangeOf({10, 0, 0, 1}, {10, 0, 0, 1}), "echo off\nping 10.0.0.1 -n 1\npause"},
        {"empty boxes keep both blanks", "", "  ", rangeOf({10, 0, 0, 1}, {10, 0, 0, 2}),
         "echo off\n 10.0.0.1 \n 10.0.0.2 \npause"},
        {"characters beyond ASCII kept", "p\xc3\xafng", "-w \xe2\x82\xac",
         rangeOf({10, 0, 0, 1}, {10, 0, 0, 1}),
         "echo off\np\xc3\xafng 10.0.0.1 -w \xe2\x82\xac\npause"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(batchText(c.command, c.switches, c.range), c.expected);
    }
}

TEST(BatchLines, GivesTheSameTextInPiecesOfAnySize)
{
    const auto range = rangeOf({10, 0, 0, 5}, {10, 0, 1, 9});
    const std::string whole = batchText("ping", "-n 1 -w 50", range);
    for (const std::size_t piece : {1u, 2u, 5u, 11u, 12u, 1000u}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        BatchLines lines("ping", "-n 1 -w 50", range);
        std::string joined;
        while (!lines.atEnd())
            joined += (joined.empty() ? "" : "\n") + lines.next(piece);
        EXPECT_EQ(joined, whole);
        EXPECT_EQ(lines.linesGiven(), 12u);
        EXPECT_EQ(lines.next(piece), "");
    }
}

#include "core/activity_log/log_file.h"
#include "core/output/text_file.h"
#include "core/output/write_cancel.h"
#include "tests/core/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using LogFileTest = TempFolderTest;

// The file written from the store has the bytes of the same text written whole, as Export
// TXT wrote the log's text: for short logs, empty lines, text typed into a run of sweep
// lines, and a log of many pieces.
TEST_F(LogFileTest, WritesTheBytesOfTheWholeTextWithoutMakingIt)
{
    std::string sweep;
    for (int i = 0; i < 30'000; ++i)
        sweep += "ICMP: Sending:56 bytes to (10.0." + std::to_string(i / 254) + "." +
                 std::to_string(i % 254 + 1) + ")\nICMP: Cannot ping host: Status = 0\n";
    sweep += "ICMP: Received 76 bytes from 10.1.0.1 in 3 msecs";
    struct Case
    {
        const char *name;
        std::string text;
        std::vector<std::string> typed; // put in the place of line 7
    };
    const std::vector<Case> cases = {
        {"one line", "a line", {}},
        {"an empty last line", "a\nb\n", {}},
        {"only line breaks", "\n\n", {}},
        {"UTF-8", "caf\xc3\xa9 \xe2\x9c\x93", {}},
        {"a sweep of many pieces", sweep, {}},
        {"typed into the sweep", sweep, {"ICMP: Sending:56 bytes to", " (10.0.0.4) typed"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogStore log;
        log.appendLines(c.text);
        std::string whole = c.text;
        if (!c.typed.empty()) {
            log.replaceLines(7, 1, c.typed);
            whole.clear();
            for (std::uint64_t i = 0; i < log.lineCount(); ++i)
                whole += (i > 0 ? "\n" : "") + log.line(i);
        }
        writeLogFile((dir_ / "log.txt").string(), log);
        writeTextFile((dir_ / "whole.txt").string(), whole);
        EXPECT_EQ(readBytes(dir_ / "log.txt"), readBytes(dir_ / "whole.txt"));
    }

    LogStore empty;
    writeLogFile((dir_ / "empty.txt").string(), empty);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "empty.txt"));
    EXPECT_EQ(readBytes(dir_ / "empty.txt"), "");
}

TEST_F(LogFileTest, StopsWhenCancelled)
{
    LogStore log;
    log.appendLines("a\nb");
    WriteCancel cancel;
    cancel.cancel();
    EXPECT_THROW(writeLogFile((dir_ / "log.txt").string(), log, &cancel), WriteCancelled);
}

#include "core/output/text_file.h"
#include "tests/core/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using TextFileTest = TempFolderTest;

TEST_F(TextFileTest, EndsEveryLineWithCrLfAndWritesNothingElse)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""}, // saved before Generate
        {"echo off\nping 10.0.0.1 -n 1 -w 50\npause",
         "echo off\r\nping 10.0.0.1 -n 1 -w 50\r\npause\r\n"},
        {"echo off\npause\n", "echo off\r\npause\r\n\r\n"}, // an empty last line typed
        {"\n", "\r\n\r\n"},
        {"echo caf\xc3\xa9", "echo caf\xc3\xa9\r\n"}, // UTF-8, no byte-order mark
    };
    for (const auto &[text, bytes] : cases) {
        SCOPED_TRACE("text '" + text + "'");
        const auto path = dir_ / "out.txt";
        writeTextFile(path.string(), text);
        EXPECT_EQ(readBytes(path), bytes);
    }
}

TEST_F(TextFileTest, ReplacesALongerFileWithoutLeavingItsTail)
{
    const auto path = dir_ / "old.txt";
    std::ofstream(path) << std::string(1000, 'x');
    writeTextFile(path.string(), "pause");
    EXPECT_EQ(readBytes(path), "pause\r\n");
}

TEST_F(TextFileTest, NamesTheFileAndTheSystemsReasonWhenItCannotBeWritten)
{
    const std::string missingFolder = (dir_ / "no-such-folder" / "x.txt").string();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {missingFolder, "Cannot create file \"" + missingFolder + "\". No such file or directory"},
        {"/dev/full", "Stream write error"},
    };
    for (const auto &[path, message] : cases) {
        SCOPED_TRACE(path);
        try {
            writeTextFile(path, "echo off\npause");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

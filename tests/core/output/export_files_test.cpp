#include "core/output/export_files.h"
#include "core/output/output_file.h"
#include "tests/core/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

using ExportFiles = TempFolderTest;

TEST_F(ExportFiles, ResultsAreOneCrLfLinePerRowWithoutHeaderQuotedOnlyWhereACellNeedsIt)
{
    const auto path = (dir_ / "results.csv").string();
    writeResultsFile(path, {{"192.168.1.10", "00-1A-2B-3C-4D-5E", "Unknown"},
                            {"192.168.1.11", "n/a", "n/a"},
                            {"10.0.0.1", "Unknown", "a,b host"}});
    EXPECT_EQ(readBytes(path), "192.168.1.10,00-1A-2B-3C-4D-5E,Unknown\r\n"
                               "192.168.1.11,n/a,n/a\r\n"
                               "10.0.0.1,Unknown,\"a,b host\"\r\n");

    writeResultsFile(path, {}); // replaces the file without a question
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(ResultsCell, QuotesWhatWouldSplitACellAndKeepsASpreadsheetFromRunningOne)
{
    const struct
    {
        std::string text;
        std::string cell;
    } cases[] = {
        {"printer.local", "printer.local"},
        {"00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5E"},
        {"Kim's MacBook", "Kim's MacBook"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"pc;=cmd|' /C calc'!A0", "\"pc;=cmd|' /C calc'!A0\""},
        {"=1+1", "\"'=1+1\""},
        {"+1", "\"'+1\""},
        {"-1", "\"'-1\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\t=1", "\"'\t=1\""},
        {"\r=1", "\"'\r=1\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resultsCell(c.text), c.cell) << c.text;
}

TEST_F(ExportFiles, FailuresCarryTheMessagesUsersKnow)
{
    const auto missing = (dir_ / "no-such-folder" / "x.csv").string();
    try {
        writeResultsFile(missing, {{"1.2.3.4", "n/a", "n/a"}});
        FAIL() << "no error";
    } catch (const FileError &error) {
        EXPECT_STREQ(error.what(), "Invalid filename");
    }
    try {
        writeResultsFile(dir_.string(), {}); // a folder cannot be replaced by a file
        FAIL() << "no error";
    } catch (const FileError &error) {
        EXPECT_STREQ(error.what(), "File access denied");
    }
    try {
        writeResultsFile("/dev/full", {{"1.2.3.4", "n/a", "n/a"}}); // a disk that is full
        FAIL() << "no error";
    } catch (const FileError &error) {
        EXPECT_EQ(error.what(), "I/O error " + std::to_string(ENOSPC));
    }
}

TEST(ResultsFileErrorMessage, MapsSystemErrorsToTheirMessages)
{
    EXPECT_EQ(resultsFileErrorMessage(ENOENT), "Invalid filename");
    EXPECT_EQ(resultsFileErrorMessage(EACCES), "File access denied");
    EXPECT_EQ(resultsFileErrorMessage(EROFS), "File access denied");
    EXPECT_EQ(resultsFileErrorMessage(EMFILE), "Too many open files");
    EXPECT_EQ(resultsFileErrorMessage(ENOSPC), "I/O error " + std::to_string(ENOSPC));
}

#include "core/output/export_files.h"
#include "core/output/output_file.h"
#include "core/output/text_file.h"
#include "tests/core/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both writers, each with what it writes for about 1 MiB of content, more than a pipe holds.
struct Writer
{
    std::string name;
    std::function<void(const std::string &path)> write;
    std::string bytes;             // what the file receives
    std::string noReaderMessage;   // the pipe has no reader when the file is opened
    std::string brokenPipeMessage; // the reader goes away while the file is written
};

std::vector<Writer> Writers()
{
    const std::vector<ResultRow> rows(20000, {"198.18.7.10", "02-00-00-00-07-0A", "Unknown"});
    const std::string text(1 << 20, 'x');
    return {
        {"results", [rows](const std::string &path) { writeResultsFile(path, rows); },
         [&rows] {
             std::string bytes;
             for (const auto &row : rows)
                 bytes += row.address + ',' + row.macAddress + ',' + row.hostName + "\r\n";
             return bytes;
         }(),
         "No program is reading from the pipe", "I/O error " + std::to_string(EPIPE)},
        {"text", [text](const std::string &path) { writeTextFile(path, text); }, text + "\r\n", "",
         "Stream write error"},
    };
}

// A named pipe in a fresh folder, removed with the folder afterwards.
class NamedPipe : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(mkfifo(path().c_str(), 0600), 0);
    }

    std::string path() const { return (dir_ / "pipe").string(); }

    // The reading end, opened before the writer comes so that the writer finds a reader.
    // A second writing end stays open until writerDone(), so that the reader waits for the
    // writer rather than seeing the end of the data before it came.
    int openReader()
    {
        const int fd = ::open(path().c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        heldOpen_ = ::open(path().c_str(), O_WRONLY);
        EXPECT_GE(heldOpen_, 0);
        ::fcntl(fd, F_SETFL, 0);
        return fd;
    }
    void writerDone() { ::close(heldOpen_); }

    int heldOpen_ = -1;
};

std::string Message(const std::function<void()> &write)
{
    try {
        write();
    } catch (const FileError &error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST_F(NamedPipe, WithoutAReaderFailsAtOnceInsteadOfWaiting)
{
    for (const auto &writer : Writers()) {
        SCOPED_TRACE(writer.name);
        const std::string expected =
            writer.noReaderMessage.empty()
                ? "Cannot create file \"" + path() + "\". No program is reading from the pipe"
                : writer.noReaderMessage;
        EXPECT_EQ(Message([&] { writer.write(path()); }), expected);
    }
}

TEST_F(NamedPipe, AReaderThatGoesAwayIsAnErrorAndNotTheEndOfTheProgram)
{
    for (const auto &writer : Writers()) {
        SCOPED_TRACE(writer.name);
        const int reader = openReader();
        // Takes one byte, then leaves while the writer still has most of its content.
        std::thread leaving([reader] {
            char byte;
            EXPECT_EQ(::read(reader, &byte, 1), 1);
            ::close(reader);
        });
        EXPECT_EQ(Message([&] { writer.write(path()); }), writer.brokenPipeMessage);
        writerDone();
        leaving.join();
    }
}

TEST_F(NamedPipe, AReaderThatStaysGetsEverything)
{
    for (const auto &writer : Writers()) {
        SCOPED_TRACE(writer.name);
        const int reader = openReader();
        std::string received;
        std::thread reading([reader, &received] {
            char buffer[65536];
            for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
                received.append(buffer, static_cast<std::size_t>(n));
            ::close(reader);
        });
        EXPECT_EQ(Message([&] { writer.write(path()); }), "no error");
        writerDone();
        reading.join();
        EXPECT_EQ(received, writer.bytes);
    }
}

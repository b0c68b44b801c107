#pragma once

#include <csignal>
#include <stdexcept>
#include <string>
#include <string_view>

class WriteCancel;

// A file that could not be created or written; the message is meant for the user.
class FileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The messages one kind of file gives.
struct FileMessages
{
    // For a system error number from creating the file.
    std::string (*cannotCreate)(const std::string &path, int error);
    // For a named pipe that no program reads from.
    std::string (*pipeWithoutReader)(const std::string &path);
    // For a system error number from writing or closing the file.
    std::string (*cannotWrite)(int error);
};

// Keeps the signals of a failed write from ending the process while this thread writes:
// SIGPIPE (a pipe or socket whose reader has gone) and SIGXFSZ (the file-size limit). They
// are held back for as long as the guard lives and discarded when it ends, so that the
// write fails with EPIPE or EFBIG instead. Nothing changes for other threads.
class WriteSignalsHeldBack
{
public:
    WriteSignalsHeldBack();
    ~WriteSignalsHeldBack();
    WriteSignalsHeldBack(const WriteSignalsHeldBack &) = delete;
    WriteSignalsHeldBack &operator=(const WriteSignalsHeldBack &) = delete;

private:
    sigset_t before_;
};

// A file created or emptied for writing, written through a buffer and closed when it goes
// out of scope. Opening never waits: a pipe that no program reads from fails at once. A
// slow reader is waited for, but a cancel given ends the wait at once with WriteCancelled.
// Every failure throws FileError with the message that messages give; the file keeps what
// was written before it.
class OutputFile
{
public:
    OutputFile(const std::string &path, const FileMessages &messages,
               const WriteCancel *cancel = nullptr);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    void write(std::string_view bytes);
    // Writes out what is still buffered and closes the file; failures show up here too.
    void close();

private:
    void writeOut(std::string_view bytes);
    void waitUntilWritable();
    void throwIfCancelled() const;

    WriteSignalsHeldBack signalsHeldBack_; // declared first: outlives the last write
    const FileMessages &messages_;
    const WriteCancel *cancel_;
    int descriptor_ = -1;
    std::string buffer_;
};

// Why opening a named pipe for writing failed: no program reads from it.
inline constexpr std::string_view PipeWithoutReader = "No program is reading from the pipe";

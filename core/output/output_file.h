#pragma once

#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// A file that could not be created or written; the message is meant for the user.
class FileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The messages one kind of file gives for a system error number.
struct FileMessages
{
    std::string (*cannotCreate)(const std::string &path, int error);
    std::string (*cannotWrite)(int error);
};

// Keeps SIGPIPE from ending the process while this thread writes: the signal is held back
// for as long as the guard lives and discarded when it ends, so that a pipe whose reader
// has gone shows up as the write's error EPIPE. Nothing changes for other threads.
class SigpipeHeldBack
{
public:
    SigpipeHeldBack();
    ~SigpipeHeldBack();
    SigpipeHeldBack(const SigpipeHeldBack &) = delete;
    SigpipeHeldBack &operator=(const SigpipeHeldBack &) = delete;

private:
    sigset_t before_;
};

// A file created or emptied for writing, written through a buffer and closed when it goes
// out of scope. Opening never waits: a pipe that no program reads from fails at once with
// ENXIO. Every failure throws FileError with the message that messages give; the file
// keeps what was written before it.
class OutputFile
{
public:
    OutputFile(const std::string &path, const FileMessages &messages);

    void write(std::string_view bytes);
    // Writes out what is still buffered and closes the file; failures show up here too.
    void close();

private:
    struct Closer
    {
        void operator()(std::FILE *file) const { std::fclose(file); }
    };

    SigpipeHeldBack sigpipeHeldBack_; // declared first: outlives the last buffered write
    const FileMessages &messages_;
    std::unique_ptr<std::FILE, Closer> file_;
};

// Why opening for writing failed with ENXIO: a pipe that no program reads from.
inline constexpr std::string_view PipeWithoutReader = "No program is reading from the pipe";

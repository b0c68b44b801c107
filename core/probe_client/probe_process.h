#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// The probe program as a child process, spoken to over one end of a socket pair that is its
// standard input and output. It starts with an empty environment, so that nothing the user's
// environment says reaches a program that holds a capability; its standard error is ours.
class ProbeProcess
{
public:
    // Starts the program; check error() before anything else.
    explicit ProbeProcess(const std::string &program);
    // Ends a probe that is still running (SIGKILL) and reaps it.
    ~ProbeProcess();
    ProbeProcess(const ProbeProcess &) = delete;
    ProbeProcess &operator=(const ProbeProcess &) = delete;

    // 0 when it started, else the system's error number.
    int error() const { return error_; }

    // Writes all of bytes; false when the probe is gone.
    bool send(std::string_view bytes);

    // Tells the probe that nothing more comes: the end of its input.
    void closeInput();

    // Waits at most timeoutMs for something to read; false when nothing came.
    bool waitReadable(int timeoutMs);

    // Reads what has arrived into buffer without waiting: the byte count, 0 at the end of the
    // stream, -1 when nothing is there yet.
    ssize_t receive(char *buffer, std::size_t size);

    // Kills the probe (it may already have ended).
    void kill();

    // Waits for the probe to end and tells how it ended, in words: "" for exit code 0.
    std::string waitForEnd();

private:
    pid_t pid_ = -1;
    int channel_ = -1;
    int error_ = 0;
    bool reaped_ = false;
};

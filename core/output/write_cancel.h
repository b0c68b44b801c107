#pragma once

#include <atomic>
#include <exception>

// Lets one thread stop the writing of a file on another, also while that writing waits for
// a slow reader: the descriptor turns readable at the moment cancel() is called.
class WriteCancel
{
public:
    WriteCancel();
    ~WriteCancel();
    WriteCancel(const WriteCancel &) = delete;
    WriteCancel &operator=(const WriteCancel &) = delete;

    // From any thread, any number of times.
    void cancel();
    bool cancelled() const { return cancelled_.load(); }
    // Readable once cancelled; -1 when the system gave none, and then only the flag counts.
    int descriptor() const { return descriptor_; }

private:
    std::atomic<bool> cancelled_{false};
    int descriptor_;
};

// The writing ended because the user asked; the file keeps what was written.
class WriteCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "writing cancelled"; }
};

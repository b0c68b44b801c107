#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A few threads that look up host names for a parallel sweep, so that one slow name holds up
// only the results after it, never the echoes. Answers wait until the sweep takes them; a
// descriptor turns readable when some are waiting, so the sweep can wait for them together
// with its socket.
class NamePool
{
public:
    using Resolve = std::function<std::string(const std::string &address)>;
    using Answer = std::pair<std::uint64_t, std::string>; // the asker's key and the name

    static constexpr std::size_t Threads = 4;

    explicit NamePool(Resolve resolve);
    // Waits for the lookups under way; questions not yet taken up are dropped.
    ~NamePool();
    NamePool(const NamePool &) = delete;
    NamePool &operator=(const NamePool &) = delete;

    void ask(std::uint64_t key, std::string address);
    std::vector<Answer> takeAnswers();
    // Readable while answers are waiting; -1 when it could not be made (the sweep then
    // looks now and then instead).
    int wakeDescriptor() const { return wake_; }

private:
    void work();

    Resolve resolve_;
    int wake_ = -1;
    std::mutex mutex_;
    std::condition_variable asked_;
    std::deque<Answer> questions_; // key and address
    std::vector<Answer> answers_;
    bool closing_ = false;
    std::vector<std::thread> threads_; // started with the first question
};

#pragma once

#include "core/lookup/host_questions.h"
#include "core/sweep/sweep_threads.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A few threads that look up host names for a parallel sweep, so that one slow name holds up
// only the results after it, never the echoes. Answers wait until the sweep takes them; a
// descriptor turns readable when some are waiting, so the sweep can wait for them together
// with its socket.
//
// With askHosts, an address that the resolver has no name for goes on to one more thread,
// which asks the hosts themselves (HostQuestions), all at once, each on a socket of its own:
// a nameless host holds up the results after it by one answer wait at most.
class NamePool
{
public:
    using Resolve = std::function<std::string(const std::string &address)>;
    using Answer = std::pair<std::uint64_t, FoundName>; // the asker's key and the name

    static constexpr std::size_t Threads = 4;

    explicit NamePool(Resolve resolve, bool askHosts = false,
                      SweepThreads::Starter startThread = SweepThreads::defaultStarter);
    // Questions not yet taken up are dropped. A lookup under way is abandoned: it ends on its
    // own thread, which then goes without a word, so a stopped sweep never waits for a name
    // server that does not answer. What resolve refers to must therefore outlive the pool.
    ~NamePool();
    NamePool(const NamePool &) = delete;
    NamePool &operator=(const NamePool &) = delete;

    // mac: the MAC text of the host's card where the sweep found it; a host asked itself is
    // heard only from that card (see HostQuestions). Throws std::system_error when not even
    // one thread can be started for the question.
    void ask(std::uint64_t key, std::string address, std::string mac = {});
    std::vector<Answer> takeAnswers();
    // Readable while answers are waiting; -1 when it could not be made (the sweep then
    // looks now and then instead).
    int wakeDescriptor() const;

private:
    // What the threads share with the pool; the last of them to go frees it.
    struct Shared;
    struct Question;

    std::shared_ptr<Shared> shared_;
    SweepThreads::Starter startThread_;
    std::vector<std::thread> threads_; // started as questions come, up to Threads
    std::thread hostAsker_;            // started with the first question, with askHosts
    bool hostAskerTried_ = false;
};

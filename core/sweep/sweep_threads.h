#pragma once

#include <functional>
#include <memory>
#include <thread>

// Starts the threads that use the echo client: sweep workers and single echoes. A new one
// first waits for the one before it, so that a sweep or an echo started right after "Stop"
// never shares the echo client with the stopped worker and its lines follow the stopped
// worker's last ones.
class SweepThreads
{
public:
    // Starts a thread on a task; gives a thread that is not joinable when it cannot.
    using Starter = std::function<std::thread(std::function<void()> task)>;

    explicit SweepThreads(Starter starter = defaultStarter);
    ~SweepThreads();
    SweepThreads(const SweepThreads &) = delete;
    SweepThreads &operator=(const SweepThreads &) = delete;

    // False when the thread could not be started; nothing runs then.
    bool start(std::function<void()> work);

    // Waits until every worker has returned.
    void joinAll();

    static std::thread defaultStarter(std::function<void()> task);

private:
    Starter starter_;
    std::shared_ptr<std::thread> last_;
};

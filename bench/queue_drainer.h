#pragma once

#include "core/sweep/handover_queue.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Stands in for the user interface: a thread of its own that is woken by the hand-over
// queue as the window is, takes everything handed over at most once per HandOverInterval
// as the window does, and throws it away.
class QueueDrainer
{
public:
    explicit QueueDrainer(HandOverOutlet queue);
    ~QueueDrainer();
    QueueDrainer(const QueueDrainer &) = delete;
    QueueDrainer &operator=(const QueueDrainer &) = delete;

    // Takes what is still queued, ends the thread and gives how many changes it took in all.
    std::uint64_t finish();

private:
    void drain();

    HandOverOutlet queue_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool pending_ = false;
    bool finishing_ = false;
    std::uint64_t taken_ = 0;
    std::thread thread_;
};

#include "bench/queue_drainer.h"

QueueDrainer::QueueDrainer(HandOverOutlet queue) : queue_(queue)
{
    queue_.setWakeUp([this] {
        {
            std::lock_guard lock(mutex_);
            pending_ = true;
        }
        woken_.notify_one();
    });
    thread_ = std::thread([this] { drain(); });
}

QueueDrainer::~QueueDrainer()
{
    finish();
}

std::uint64_t QueueDrainer::finish()
{
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            finishing_ = true;
        }
        woken_.notify_one();
        thread_.join();
        queue_.setWakeUp({});
    }
    return taken_;
}

void QueueDrainer::drain()
{
    for (;;) {
        bool last = false;
        {
            std::unique_lock lock(mutex_);
            woken_.wait(lock, [this] { return pending_ || finishing_; });
            pending_ = false;
            last = finishing_;
        }
        taken_ += queue_.takeAll().size();
        if (last)
            return;
        // As the window does, look again only after the hand-over interval.
        std::unique_lock lock(mutex_);
        woken_.wait_for(lock, HandOverInterval, [this] { return finishing_; });
    }
}

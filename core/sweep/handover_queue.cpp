#include "core/sweep/handover_queue.h"

#include <algorithm>

void HandOverQueue::setWakeUp(WakeUp wakeUp)
{
    std::lock_guard lock(mutex_);
    wakeUp_ = std::move(wakeUp);
}

void HandOverQueue::push(handover::Change change)
{
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return changes_.size() < heldAt_; });
    changes_.push_back(std::move(change));
    if (changes_.size() == 1 && wakeUp_)
        wakeUp_();
}

std::vector<handover::Change> HandOverQueue::takeAll()
{
    // The next batch is likely about as large as this one. Room for it is made here, outside
    // the lock, so that the worker's pushes need not grow the queue step by step.
    std::vector<handover::Change> taken;
    taken.reserve(lastTaken_.load());
    {
        std::lock_guard lock(mutex_);
        taken.swap(changes_);
        lastTaken_.store(taken.size());
    }
    room_.notify_all();
    return taken;
}

void HandOverQueue::holdPushesAt(std::size_t changes)
{
    std::lock_guard lock(mutex_);
    heldAt_ = std::max<std::size_t>(changes, 1);
}

void HandOverQueue::releaseHeldPushes()
{
    {
        std::lock_guard lock(mutex_);
        heldAt_ = std::numeric_limits<std::size_t>::max();
    }
    room_.notify_all();
}

std::uint64_t HandOverQueue::newRowId()
{
    return nextRowId_.fetch_add(1);
}

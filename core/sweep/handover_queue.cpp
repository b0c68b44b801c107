#include "core/sweep/handover_queue.h"

void HandOverQueue::setWakeUp(WakeUp wakeUp)
{
    std::lock_guard lock(mutex_);
    wakeUp_ = std::move(wakeUp);
}

void HandOverQueue::push(handover::Change change)
{
    std::lock_guard lock(mutex_);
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
    std::lock_guard lock(mutex_);
    taken.swap(changes_);
    lastTaken_.store(taken.size());
    return taken;
}

std::uint64_t HandOverQueue::newRowId()
{
    return nextRowId_.fetch_add(1);
}

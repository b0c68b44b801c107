#include "handover_queue.h"

void HandOverQueue::SetWakeUp(WakeUp wakeUp)
{
    std::lock_guard lock(mutex_);
    wakeUp_ = std::move(wakeUp);
}

void HandOverQueue::Push(handover::Change change)
{
    std::lock_guard lock(mutex_);
    changes_.push_back(std::move(change));
    if (changes_.size() == 1 && wakeUp_)
        wakeUp_();
}

std::vector<handover::Change> HandOverQueue::TakeAll()
{
    std::vector<handover::Change> taken;
    std::lock_guard lock(mutex_);
    taken.swap(changes_);
    return taken;
}

std::uint64_t HandOverQueue::NewRowId()
{
    std::lock_guard lock(mutex_);
    return nextRowId_++;
}

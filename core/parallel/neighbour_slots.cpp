#include "core/parallel/neighbour_slots.h"

#include <algorithm>

NeighbourSlots::NeighbourSlots(std::size_t budget, Clock::duration lifetime)
    : budget_(std::max<std::size_t>(budget, 1)), lifetime_(lifetime)
{}

void NeighbourSlots::expire(Clock::time_point now)
{
    while (!slots_.empty() && (slots_.front().released || slots_.front().freeAt <= now)) {
        if (!slots_.front().released)
            --held_;
        slots_.pop_front();
        ++firstSlot_;
    }
}

std::uint64_t NeighbourSlots::take(Clock::time_point now)
{
    slots_.push_back({now + lifetime_, false});
    ++held_;
    return firstSlot_ + slots_.size() - 1;
}

void NeighbourSlots::release(std::uint64_t slot)
{
    if (slot < firstSlot_ || slot - firstSlot_ >= slots_.size())
        return;
    Slot &held = slots_[slot - firstSlot_];
    if (!held.released) {
        held.released = true;
        --held_;
    }
}

NeighbourSlots::Clock::time_point NeighbourSlots::nextFreeAt() const
{
    for (const Slot &slot : slots_)
        if (!slot.released)
            return slot.freeAt;
    return Clock::time_point::max();
}

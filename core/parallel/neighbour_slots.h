#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

// The echoes to on-link addresses that have no neighbour entry yet. Each makes the kernel
// hold an incomplete entry in its neighbour table, which every program and namespace on the
// machine shares, until the address answers or the entry's resolution gives up. Past the
// table's hard limit the kernel drops other programs' traffic, so such echoes go out only
// while fewer than a budget of them can still hold an entry.
class NeighbourSlots
{
public:
    using Clock = std::chrono::steady_clock;

    NeighbourSlots(std::size_t budget, Clock::duration lifetime);

    // Frees the slots whose entries have resolved or failed by now.
    void expire(Clock::time_point now);
    bool available() const { return held_ < budget_; }
    // Takes a slot for an echo sent now; gives its id.
    std::uint64_t take(Clock::time_point now);
    // The address answered: its entry is complete and no longer incomplete.
    void release(std::uint64_t slot);
    // When the oldest slot frees itself, if any is held.
    Clock::time_point nextFreeAt() const;
    std::size_t held() const { return held_; }

private:
    struct Slot
    {
        Clock::time_point freeAt;
        bool released = false;
    };

    std::size_t budget_;
    Clock::duration lifetime_;
    std::deque<Slot> slots_; // in the order taken, so also in the order they free
    std::uint64_t firstSlot_ = 0;
    std::size_t held_ = 0;
};

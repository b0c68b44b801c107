#pragma once

#include "core/parallel/sweep_tuning.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

// How fast a parallel sweep puts echoes or ARP requests on the wire: a token bucket with
// back-off, its figures in sweep_tuning.h.
class SendPacing
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr double DefaultRate = sweep_tuning::EchoesPerSecond; // sends per second
    static constexpr double LowestRate = sweep_tuning::LowestRate;
    static constexpr double Burst = sweep_tuning::Burst; // the bucket's depth, in sends

    explicit SendPacing(Clock::time_point now, double rate = DefaultRate);

    // Refills the bucket for the time since the last refill; called on every wake-up.
    void refill(Clock::time_point now);
    // Whether an echo may go now; takes its token if so.
    bool take();
    // The socket had no room: wait a moment and slow down.
    void backOff(Clock::time_point now);
    // When the next send may go, at the earliest: now or before when it may go at once.
    Clock::time_point nextSendAt() const;

    double rate() const { return rate_; }

private:
    double defaultRate_;
    double rate_;
    double tokens_ = Burst; // the first echoes go at once
    Clock::time_point refilledAt_;
    Clock::time_point holdUntil_;     // after a refusal, no echo before this
    Clock::time_point lastRefusalAt_; // the rate recovers only after a quiet while
};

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

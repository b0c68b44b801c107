#pragma once

#include "core/parallel/sweep_tuning.h"

#include <chrono>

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

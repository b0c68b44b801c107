#pragma once

#include <chrono>
#include <optional>

// The round trips of one link's ARP exchanges, smoothed as TCP smooths its own, and how long
// a request waits for its answer before it is sent again: a few round trips, within bounds.
// Only an answer to an address's first request is a sample: after a second one, which
// request it answers cannot be told.
class ArpRoundTrips
{
public:
    using Clock = std::chrono::steady_clock;

    void add(Clock::duration roundTrip);
    Clock::duration retryAfter() const;

private:
    std::optional<Clock::duration> smoothed_;
};

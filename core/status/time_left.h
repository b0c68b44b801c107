#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

// Estimates how long a sweep still needs from what its recent addresses cost.
//
// An answering address costs a round trip, a silent one the whole time-out, so the cost of an
// address changes with the part of the range being swept. The estimate is an exponentially
// weighted mean of the time per address, each address weighing Weight and the ones before it
// fading by 1 - Weight per address: a uniform range settles at its first reading, and a range
// that turns from live to silent has its new cost after a handful of addresses. The address
// under way counts as soon as it has taken longer than the mean, so that a sweep running into
// silence shows a growing estimate at once rather than after its next address.
class TimeLeftEstimator
{
public:
    using Duration = std::chrono::nanoseconds;

    static constexpr double Weight = 0.25;

    // A reading of the worker's counters: done addresses so far, the last of them done at
    // lastDoneAt after the start. Readings come in order; one without news changes nothing.
    void observe(std::uint64_t done, Duration lastDoneAt);

    // Measures from this reading on: the addresses done so far, whose costs may be the
    // start's own, weigh nothing. Forgets any mean.
    void measureFrom(std::uint64_t done, Duration lastDoneAt);

    // The seconds left at now (after the start) for the addresses not done yet, the one under
    // way among them; nothing before the first address is done. Never negative, and finite
    // also for the largest counts.
    std::optional<double> secondsLeft(double notDone, Duration now) const;

private:
    std::uint64_t done_ = 0;
    Duration lastDoneAt_{};
    std::optional<double> mean_; // seconds per address
};

#include "core/parallel/arp_round_trips.h"

#include "core/parallel/sweep_tuning.h"

#include <algorithm>

void ArpRoundTrips::add(Clock::duration roundTrip)
{
    roundTrip = std::max(roundTrip, Clock::duration::zero());
    smoothed_ = smoothed_ ? (*smoothed_ * 7 + roundTrip) / 8 : roundTrip;
}

ArpRoundTrips::Clock::duration ArpRoundTrips::retryAfter() const
{
    if (!smoothed_)
        return sweep_tuning::FirstArpRetry;
    return std::clamp<Clock::duration>(*smoothed_ * sweep_tuning::ArpRetryAfterRoundTrips,
                                       sweep_tuning::ShortestArpRetry,
                                       sweep_tuning::LongestArpRetry);
}

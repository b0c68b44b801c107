#include "core/status/time_left.h"

#include <algorithm>
#include <cmath>

namespace {

double seconds(TimeLeftEstimator::Duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The mean after count more addresses of cost each.
double weighed(double mean, double each, std::uint64_t count)
{
    const double kept = std::pow(1.0 - TimeLeftEstimator::Weight, static_cast<double>(count));
    return each + kept * (mean - each);
}

} // namespace

void TimeLeftEstimator::observe(std::uint64_t done, Duration lastDoneAt)
{
    if (done <= done_)
        return;
    const std::uint64_t count = done - done_;
    // The addresses done since the last reading shared the time since its last address.
    const double each =
        std::max(0.0, seconds(lastDoneAt - lastDoneAt_)) / static_cast<double>(count);
    mean_ = mean_ ? weighed(*mean_, each, count) : each;
    done_ = done;
    lastDoneAt_ = lastDoneAt;
}

void TimeLeftEstimator::measureFrom(std::uint64_t done, Duration lastDoneAt)
{
    done_ = done;
    lastDoneAt_ = lastDoneAt;
    mean_.reset();
}

std::optional<double> TimeLeftEstimator::secondsLeft(double notDone, Duration now) const
{
    if (!mean_)
        return std::nullopt;
    if (notDone <= 0)
        return 0.0;
    // The address under way has taken this long already.
    const double underWay = std::max(0.0, seconds(now - lastDoneAt_));
    const double mean = underWay > *mean_ ? weighed(*mean_, underWay, 1) : *mean_;
    return std::max(0.0, notDone * mean - std::min(underWay, mean));
}

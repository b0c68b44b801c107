#include "core/parallel/send_pacing.h"

#include <algorithm>

using sweep_tuning::QuietBeforeRecovery;
using sweep_tuning::RecoveryStep;
using sweep_tuning::RefusalPause;

SendPacing::SendPacing(Clock::time_point now, double rate)
    : defaultRate_(rate), rate_(rate), refilledAt_(now), holdUntil_(now), lastRefusalAt_(now)
{}

void SendPacing::refill(Clock::time_point now)
{
    if (now <= refilledAt_)
        return;
    if (rate_ < defaultRate_ && now - lastRefusalAt_ >= QuietBeforeRecovery) {
        rate_ = std::min(defaultRate_, rate_ * RecoveryStep);
        lastRefusalAt_ = now;
    }
    const double seconds = std::chrono::duration<double>(now - refilledAt_).count();
    tokens_ = std::min(Burst, tokens_ + seconds * rate_);
    refilledAt_ = now;
}

bool SendPacing::take()
{
    if (tokens_ < 1.0 || refilledAt_ < holdUntil_)
        return false;
    tokens_ -= 1.0;
    return true;
}

void SendPacing::backOff(Clock::time_point now)
{
    rate_ = std::max(LowestRate, rate_ / 2);
    tokens_ = 0.0;
    holdUntil_ = now + RefusalPause;
    lastRefusalAt_ = now;
}

SendPacing::Clock::time_point SendPacing::nextSendAt() const
{
    const double missing = std::max(0.0, 1.0 - tokens_);
    const auto wait =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(missing / rate_));
    return std::max(refilledAt_ + wait, holdUntil_);
}

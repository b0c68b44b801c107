#include "core/status/stopped_sweep.h"

#include "core/status/count_text.h"

#include <algorithm>
#include <chrono>
#include <cmath>

std::uint64_t secondsUntilStoppedEchoEnds(const SweepProgress::Reading &stopped,
                                          std::int32_t timeoutMs)
{
    // The echo under way began when the address before it was done.
    const double underWay = std::chrono::duration<double>(stopped.now - stopped.lastDoneAt).count();
    const double left = static_cast<double>(std::max<std::int32_t>(timeoutMs, 0)) / 1000.0 -
                        std::max(0.0, underWay);
    return static_cast<std::uint64_t>(std::max(1.0, std::ceil(left)));
}

std::string finishingStoppedText(std::uint64_t seconds)
{
    return "Finishing the stopped sweep's last echo, up to " + countText(seconds) + " s";
}

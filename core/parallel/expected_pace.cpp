#include "core/parallel/expected_pace.h"

#include "core/parallel/send_pacing.h"
#include "core/probe/host_address.h"

#include <algorithm>
#include <chrono>

double parallelPace(double rate, bool needsNeighbourSlots, const NeighbourLimits &limits)
{
    if (!needsNeighbourSlots)
        return rate;
    const double lifetime = std::chrono::duration<double>(limits.incompleteLifetime).count();
    return std::min(rate, static_cast<double>(limits.incompleteBudget()) / lifetime);
}

double expectedParallelPace(const AddressRange &range)
{
    Octets first;
    if (!RangeWalker(range).next(first))
        return SendPacing::DefaultRate;
    const auto target = parseDottedAddress(dottedText(first));
    const NeighbourLimits limits = readNeighbourLimits();
    const bool onLink =
        target && RouteMap::read().isOnLink(*target) && !limits.resolved.contains(target->s_addr);
    return parallelPace(SendPacing::DefaultRate, onLink, limits);
}

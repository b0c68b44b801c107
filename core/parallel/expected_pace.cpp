#include "core/parallel/expected_pace.h"

#include "core/lookup/route_map.h"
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
    // The first and last addresses stand for the range: its first is often this machine's
    // own, which needs no neighbour entry where the others of its link do.
    RangeWalker walker(range);
    Octets first;
    if (!walker.next(first))
        return SendPacing::DefaultRate;
    Octets second = first;
    walker.next(second);
    const NeighbourLimits limits = readNeighbourLimits();
    const RouteMap routes = RouteMap::read();
    bool needsSlots = false;
    for (const Octets &address : {first, second, range.EndOctet}) {
        const auto target = parseDottedAddress(dottedText(address));
        needsSlots = needsSlots || (target && routes.isOnLink(*target) &&
                                    !limits.resolved.contains(target->s_addr));
    }
    return parallelPace(SendPacing::DefaultRate, needsSlots, limits);
}

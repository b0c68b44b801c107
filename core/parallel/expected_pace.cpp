#include "core/parallel/expected_pace.h"

#include "core/lookup/route_map.h"
#include "core/parallel/send_pacing.h"
#include "core/parallel/sweep_tuning.h"
#include "core/probe/arp_socket.h"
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

double arpRequestRate(const OwnInterface &link)
{
    return link.isWireless() ? sweep_tuning::WirelessArpRequestsPerSecond
                             : sweep_tuning::ArpRequestsPerSecond;
}

namespace {

// The ARP pace where the sweep would ask the address's link itself: the link does ARP and
// this process may open a packet socket on it (the socket is opened and closed, nothing sent).
std::optional<double> arpPaceTowards(const RouteMap &routes, const in_addr &target)
{
    const std::optional<OnLinkRoute> route = routes.onLinkRoute(target);
    if (!route || !route->source)
        return std::nullopt;
    const std::optional<OwnInterface> own = findOwnInterface(route->interfaceIndex);
    if (!own || !own->asksByArp())
        return std::nullopt;
    try {
        ArpSocket probe(route->interfaceIndex);
    } catch (const ArpSocketUnavailable &) {
        return std::nullopt;
    }
    return arpRequestRate(*own);
}

} // namespace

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
    double pace = SendPacing::DefaultRate;
    for (const Octets &address : {first, second, range.EndOctet}) {
        const auto target = parseDottedAddress(dottedText(address));
        if (!target || !routes.isOnLink(*target) || limits.resolved.contains(target->s_addr))
            continue;
        const std::optional<double> arpPace = arpPaceTowards(routes, *target);
        pace = std::min(pace,
                        arpPace ? *arpPace : parallelPace(SendPacing::DefaultRate, true, limits));
    }
    return pace;
}

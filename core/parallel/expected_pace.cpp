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

// The link the sweep would ask for the address by ARP itself: an on-link route with a source
// out of an interface that does ARP.
std::optional<OwnInterface> arpLinkTowards(const RouteMap &routes, const in_addr &target)
{
    const std::optional<OnLinkRoute> route = routes.onLinkRoute(target);
    if (!route || !route->source)
        return std::nullopt;
    std::optional<OwnInterface> own = findOwnInterface(route->interfaceIndex);
    if (!own || !own->asksByArp())
        return std::nullopt;
    return own;
}

// The ARP pace where the sweep would ask the address's link itself: the link does ARP and
// the probe program may ask it, or this process may open a packet socket on it (the socket is
// opened and closed, nothing sent).
std::optional<double> arpPaceTowards(const RouteMap &routes, const in_addr &target, bool probeAsks)
{
    const std::optional<OwnInterface> own = arpLinkTowards(routes, target);
    if (!own)
        return std::nullopt;
    if (!probeAsks) {
        try {
            ArpSocket probe(own->index);
        } catch (const ArpSocketUnavailable &) {
            return std::nullopt;
        }
    }
    // A vacant address, most of a range, is asked more than once before it counts as silent.
    return arpRequestRate(*own) / sweep_tuning::MostArpRequests;
}

// The addresses that stand for the range: its first is often this machine's own, which
// needs no neighbour entry where the others of its link do.
std::vector<Octets> sampleAddresses(const AddressRange &range)
{
    RangeWalker walker(range);
    Octets first;
    if (!walker.next(first))
        return {};
    Octets second = first;
    walker.next(second);
    return {first, second, range.EndOctet};
}

} // namespace

double expectedParallelPace(const AddressRange &range, bool probeAsks)
{
    const std::vector<Octets> samples = sampleAddresses(range);
    if (samples.empty())
        return SendPacing::DefaultRate;
    const NeighbourLimits limits = readNeighbourLimits();
    const RouteMap routes = RouteMap::read();
    double pace = SendPacing::DefaultRate;
    for (const Octets &address : samples) {
        const auto target = parseDottedAddress(dottedText(address));
        if (!target || !routes.isOnLink(*target) || limits.resolved.contains(target->s_addr))
            continue;
        const std::optional<double> arpPace = arpPaceTowards(routes, *target, probeAsks);
        pace = std::min(pace,
                        arpPace ? *arpPace : parallelPace(SendPacing::DefaultRate, true, limits));
    }
    return pace;
}

bool wouldAskByArp(const AddressRange &range)
{
    const RouteMap routes = RouteMap::read();
    for (const Octets &address : sampleAddresses(range)) {
        const auto target = parseDottedAddress(dottedText(address));
        if (target && arpLinkTowards(routes, *target))
            return true;
    }
    return false;
}

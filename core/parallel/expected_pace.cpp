#include "core/parallel/expected_pace.h"

#include "core/parallel/address_path.h"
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

// The path the sweep would take to the address, given its route from the main table: asked
// by ARP where the link does ARP and the probe program may ask it, or this process may open a
// packet socket on it (the socket is opened and closed, nothing sent). own: the link's
// interface when asked by ARP.
AddressPath expectedPath(const in_addr &target, const AddressRoute &route, bool probeAsks,
                         std::optional<OwnInterface> &own)
{
    return choosePath(target, route, [&](int interfaceIndex, const in_addr &) {
        own = arpInterface(interfaceIndex);
        if (!own)
            return false;
        if (probeAsks)
            return true;
        try {
            ArpSocket probe(own->index);
        } catch (const ArpSocketUnavailable &) {
            return false;
        }
        return true;
    });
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
    return {first, second, range.lastOctets};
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
        if (!target)
            continue;
        const AddressRoute route = tableRoute(*target, routes);
        if (!route.onLink || limits.resolved.contains(target->s_addr))
            continue;
        std::optional<OwnInterface> own;
        // A vacant address, most of a range, costs as many requests as its link is expected to
        // need before it counts as silent.
        pace = std::min(pace, expectedPath(*target, route, probeAsks, own).askedByArp
                                  ? arpRequestRate(*own) /
                                        sweep_tuning::expectedArpRequests(own->isWireless())
                                  : parallelPace(SendPacing::DefaultRate, true, limits));
    }
    return pace;
}

bool wouldAskByArp(const AddressRange &range)
{
    const RouteMap routes = RouteMap::read();
    for (const Octets &address : sampleAddresses(range)) {
        const auto target = parseDottedAddress(dottedText(address));
        if (!target)
            continue;
        const AddressPath path = choosePath(*target, tableRoute(*target, routes),
                                            [](int interfaceIndex, const in_addr &) {
                                                return arpInterface(interfaceIndex).has_value();
                                            });
        if (path.askedByArp)
            return true;
    }
    return false;
}

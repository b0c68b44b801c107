#pragma once

#include "core/lookup/own_interfaces.h"
#include "core/lookup/route_map.h"
#include "core/parallel/neighbour_limits.h"

#include <netinet/in.h>

#include <optional>

// The route to an address, as far as the choice of its path needs it.
struct AddressRoute
{
    std::optional<OnLinkRoute> link; // straight onto this local link; nothing through a router
    bool onLink = false;             // sending to it makes the kernel resolve a neighbour
};

// The kernel's own answer (RTM_GETROUTE), its rules and every route type included, as an echo
// would meet it; where it has none (an address it refuses to route, one of ours), the main
// table's guess. One question to the kernel per address.
AddressRoute kernelRoute(const in_addr &target, const RouteMap &routes);

// The main table's answer alone, for a few addresses without asking the kernel for each.
AddressRoute tableRoute(const in_addr &target, const RouteMap &routes);

// Our interface with this index when the sweep may ask its link by ARP: one that does ARP.
std::optional<OwnInterface> arpInterface(int interfaceIndex);

// How a parallel sweep sends to an address: the route; when it leads straight onto a local link
// from an address of ours, the sweep asks the address by ARP itself where it can (its interface
// does ARP and a packet socket can be had on it); else the kernel resolves the address, and one
// on a local link without a neighbour entry yet takes a neighbour slot.
struct AddressPath
{
    in_addr target{};
    AddressRoute route;
    bool askedByArp = false;

    bool needsNeighbourSlot(const NeighbourLimits &limits) const
    {
        return !askedByArp && route.onLink && !limits.resolved.contains(target.s_addr);
    }
};

// The one choice of the path, for the sweep and for the pace it is expected to keep. mayAsk
// (interface index, our address there) says whether the sweep can ask that link by ARP itself;
// the sweep opens its packet socket there, the pace only tries one.
template <class MayAsk>
AddressPath choosePath(const in_addr &target, const AddressRoute &route, MayAsk &&mayAsk)
{
    AddressPath path{target, route, false};
    if (route.link && route.link->source)
        path.askedByArp = mayAsk(route.link->interfaceIndex, *route.link->source);
    return path;
}

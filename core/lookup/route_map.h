#pragma once

#include "core/range/address_range.h"

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <vector>

// How packets to an address on a local link leave this machine: by which interface, and
// from which of its addresses (the route's preferred source) when the route names one.
struct OnLinkRoute
{
    int interfaceIndex = 0;
    std::optional<in_addr> source;
};

// The main routing table's IPv4 routes, read once, to tell addresses on a local link (the
// kernel resolves their neighbour entries) from those reached through a router, for many
// addresses without asking the kernel for each.
class RouteMap
{
public:
    static RouteMap read();

    // Whether the best route to the address has no gateway, so that sending to it makes a
    // neighbour entry; this machine's own addresses make none. An address without a route
    // counts as on-link, the careful guess.
    bool isOnLink(const in_addr &address) const;

    // The best route to the address when it is a route out of an interface with no gateway;
    // nothing for a routed address, one of this machine's own, or one without a route.
    std::optional<OnLinkRoute> onLinkRoute(const in_addr &address) const;

    // The interfaces of the routes without a gateway whose network meets the range: the local
    // links a sweep of it may reach, and perhaps a few more.
    std::vector<int> onLinkInterfacesMeeting(const AddressRange &range) const;

private:
    struct Route
    {
        std::uint32_t network = 0; // host order
        int prefixLength = 0;
        bool viaGateway = false; // or one of this machine's own addresses
        int interfaceIndex = 0;
        std::optional<in_addr> source;
    };
    const Route *bestRoute(const in_addr &address) const;

    std::vector<Route> routes_;
};

#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

// What the kernel allows a sweep that fills its neighbour table, read once at the start.
struct NeighbourLimits
{
    int gcThresh2 = 512;  // past it the kernel reclaims entries eagerly
    int gcThresh3 = 1024; // past it the kernel refuses new entries and drops traffic
    // How long an entry for an address that never answers stays incomplete: one probe per
    // retransmission time, as many as the kernel sends.
    std::chrono::milliseconds incompleteLifetime{3000};
    std::size_t entriesAtStart = 0;
    std::unordered_set<std::uint32_t> resolved; // addresses (network order) with a usable entry

    // How many incomplete entries a sweep may cause at once: a quarter of what is left below
    // the hard limit, and never more than half the soft one, so other programs keep room.
    std::size_t incompleteBudget() const;
};

NeighbourLimits readNeighbourLimits();

// The main routing table's IPv4 routes, to tell addresses on a local link (the kernel
// resolves their neighbour entries) from those reached through a router.
class RouteMap
{
public:
    static RouteMap read();

    // Whether the best route to the address has no gateway, so that sending to it makes a
    // neighbour entry; this machine's own addresses make none. An address without a route
    // counts as on-link, the careful guess.
    bool isOnLink(const in_addr &address) const;

private:
    struct Route
    {
        std::uint32_t network = 0; // host order
        int prefixLength = 0;
        bool viaGateway = false; // or one of this machine's own addresses
    };
    std::vector<Route> routes_;
};

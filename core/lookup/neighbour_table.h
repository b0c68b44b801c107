#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <netinet/in.h>

// One IPv4 entry of the kernel's neighbour table, as a dump reports it.
struct NeighbourEntry
{
    int interfaceIndex = 0;
    std::uint16_t state = 0; // NUD_* bits
    in_addr address{};
    std::span<const std::byte> hardware;                  // as the kernel reports it (any length)
    std::optional<std::chrono::milliseconds> sinceUpdate; // when the kernel says
    // Since the host last confirmed the hardware address (an ARP reply), when the kernel says.
    std::optional<std::chrono::milliseconds> sinceConfirmed;

    // Whether the kernel vouches for the hardware address: reachable, stale, delay, probe or
    // permanent. An entry still resolving or one that failed does not.
    bool trusted() const;
    // Whether packets to the address leave without the kernel asking for it first.
    bool resolved() const;
    // Whether the kernel may drop the entry when its table is full: a failed one, or one not
    // updated for five seconds; permanent ones never, fresh ones (incomplete or not) not yet.
    bool reclaimable() const;
};

// Hands every IPv4 entry of the kernel's neighbour table to visit, which returns false when
// it has seen enough. False when the table cannot be read. Sends nothing to the network; any
// thread may call it.
bool readNeighbourTable(const std::function<bool(const NeighbourEntry &)> &visit);

// The link-layer address that the kernel's neighbour table holds for an IPv4 address, as
// the kernel reports it (any length): the entry on the interface of the route to the
// address, and only when that route needs no gateway (a host behind a router has none). Only
// trusted entries count. Sends nothing to the network. Nothing when there is no such entry or
// the table cannot be read.
std::optional<std::vector<std::uint8_t>> findNeighbourHardwareAddress(const in_addr &address);

// The hardware address of an on-link host that answered the kernel's ARP lately: an entry on
// the route's interface that the kernel resolved itself (not one set by hand) and that the host
// confirmed within the last `within`. An entry confirmed before that, reachable or stale, tells
// only that the host answered once, not that it is there now. Sends nothing to the network.
std::optional<std::vector<std::uint8_t>>
findNeighbourAnsweredWithin(const in_addr &address, std::chrono::milliseconds within);

// Whether the kernel holds, for an on-link host, an entry it resolved itself that the host has
// not confirmed within the last `within`: one left from before, which an echo that found no
// answer does not make the kernel confirm in time (a reachable entry it does not ask for at all,
// a stale one only some seconds after the echo), or one it began to resolve before then and
// asks for again only a second after its last request. Sends nothing to the network.
bool holdsNeighbourUnconfirmedWithin(const in_addr &address, std::chrono::milliseconds within);

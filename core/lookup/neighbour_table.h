#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <netinet/in.h>

// The link-layer address that the kernel's neighbour table holds for an IPv4 address, as
// the kernel reports it (any length): the entry on the interface of the route to the
// address, and only when that route needs no gateway (a host behind a router has none). Only
// entries the kernel trusts count (reachable, stale, delay, probe, permanent); an entry still
// resolving or one that failed does not. Sends nothing to the network. Nothing when there is no
// such entry or the table cannot be read.
std::optional<std::vector<std::uint8_t>> findNeighbourHardwareAddress(const in_addr &address);

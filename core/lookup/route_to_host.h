#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <netinet/in.h>

// How the kernel reaches an IPv4 address: through which interface, and whether through a
// gateway (a router) or straight on the local network.
struct RouteToHost
{
    int interfaceIndex = 0;
    std::optional<in_addr> gateway;
    std::optional<in_addr> source; // the address of ours that a packet to it leaves from
};

// Asks the kernel which route an ICMP echo of this user's to address would take
// (RTM_GETROUTE with the protocol and the uid), its policy rules and every table included,
// so that what is sent by hand (ARP, an echo to a card) leaves where the kernel's echo would.
// Nothing when there is none, the route leads nowhere on the network (this machine's own address, a
// blackhole, an unreachable or prohibited route, a link that is down), or the routing socket cannot
// be used. Sends nothing to the network; any thread may call it.
std::optional<RouteToHost> findRouteToHost(const in_addr &address);

// The route in one message of the kernel's answer (the bytes after the netlink header of
// an RTM_NEWROUTE); nothing when it is no unicast route out of an interface.
std::optional<RouteToHost> routeInMessage(std::span<const std::byte> payload);

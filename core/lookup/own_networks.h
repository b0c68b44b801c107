#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An IPv4 network that one of this machine's interfaces is on.
struct OwnNetwork
{
    std::string interfaceName;
    int interfaceIndex = 0;
    std::uint32_t address = 0; // this machine's address on it, host order
    int prefixLength = 24;

    std::uint32_t network() const;
    std::uint32_t broadcast() const;
    bool holds(std::uint32_t host) const;
    // "192.168.1.0/24"
    std::string text() const;
    // Its hosts' first and last addresses ("192.168.1.1", "192.168.1.254").
    std::string firstHostText() const;
    std::string lastHostText() const;
};

// The networks of this machine's interfaces that are up, but loopback, with room for hosts
// (prefixes up to /30); empty when the list cannot be read.
std::vector<OwnNetwork> ownNetworks();

// The main table's default route (0.0.0.0/0): its interface and its router, if it names one.
struct DefaultRoute
{
    int interfaceIndex = 0;
    std::optional<std::uint32_t> gateway; // host order
};
std::optional<DefaultRoute> defaultRoute();

// The network a user means by "my network": the default route's link's (the one that holds
// its router, where the link has several), else the only one there is; with several and no
// default route, each of them to choose from. Empty when there is none.
std::vector<OwnNetwork> myNetworks(const std::vector<OwnNetwork> &networks,
                                   const std::optional<DefaultRoute> &route);

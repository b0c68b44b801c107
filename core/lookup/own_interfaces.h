#pragma once

#include "core/range/address_range.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <netinet/in.h>

// When address is an IPv4 address of one of this machine's own interfaces, the hardware
// address of that interface as the kernel reports it (loopback's is all zeros). Nothing
// when the address is not this machine's, or its interface has no hardware address.
std::optional<std::vector<std::uint8_t>> findOwnHardwareAddress(const in_addr &address);

// Whether address is one of this machine's own: on one of its interfaces, or anywhere in
// 127.0.0.0/8.
bool isOwnAddress(const in_addr &address);

// One network interface of this machine, as the kernel lists it.
struct OwnInterface
{
    int index = 0;
    std::string name;
    unsigned short type = 0; // ARPHRD_*
    unsigned flags = 0;      // IFF_*
    std::vector<std::uint8_t> hardware;

    // Whether hosts on its link are found by ARP: an Ethernet-like link (Wi-Fi included) that
    // is up, not loopback, not point-to-point, without NOARP, with a six-byte address.
    bool asksByArp() const;
    // Whether it is a wireless interface, where broadcasts go out at the lowest rate.
    bool isWireless() const;
};

// The interface with this index; nothing when there is none or the list cannot be read.
std::optional<OwnInterface> findOwnInterface(int index);

// The broadcast addresses of the IPv4 networks of this machine's interfaces that are up, but
// loopback, one for each of their addresses; empty when the list cannot be read.
std::vector<Octets> ownBroadcastAddresses();

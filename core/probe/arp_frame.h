#pragma once

#include <netinet/in.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The body of an ARP frame for Ethernet and IPv4, as a packet socket of type SOCK_DGRAM hands
// it over and takes it (the kernel adds and strips the Ethernet header): hardware type 1,
// protocol type 0x0800, address lengths 6 and 4, the operation, then the sender's and the
// target's hardware and protocol addresses. 28 bytes; a frame may carry padding after them.
inline constexpr std::size_t ArpFrameSize = 28;

using HardwareAddress = std::array<std::uint8_t, 6>;

// A who-has request for target, telling the answer to go to ourAddress at ourHardware. The
// target hardware address is left zero, as a request carries it.
std::array<std::uint8_t, ArpFrameSize> buildArpRequest(const HardwareAddress &ourHardware,
                                                       const in_addr &ourAddress,
                                                       const in_addr &target);

// What an ARP reply says: the sender has sender's address at senderHardware, told to target
// at targetHardware.
struct ArpReply
{
    HardwareAddress senderHardware{};
    in_addr sender{};
    HardwareAddress targetHardware{};
    in_addr target{};
};

// The reply in a received frame: only an ARP reply (operation 2) for Ethernet and IPv4 with
// the address lengths 6 and 4, at least 28 bytes long. Nothing for anything else (a request,
// another hardware or protocol, a frame cut short). Reads only the first 28 bytes.
std::optional<ArpReply> readArpReply(std::span<const std::uint8_t> frame);

// Whether a hardware address can be a host's card: not broadcast, not multicast, not all
// zeros, and not ours (a frame that names our card as its sender is our own, or forged).
bool couldBeAHostsCard(const HardwareAddress &hardware, const HardwareAddress &ours);

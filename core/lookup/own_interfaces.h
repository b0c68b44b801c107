#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <netinet/in.h>

// When address is an IPv4 address of one of this machine's own interfaces, the hardware
// address of that interface as the kernel reports it (loopback's is all zeros). Nothing
// when the address is not this machine's, or its interface has no hardware address.
std::optional<std::vector<std::uint8_t>> findOwnHardwareAddress(const in_addr &address);

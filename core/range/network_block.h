#pragma once

#include "core/range/address_range.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The shortest and longest prefixes a pasted network may have: a /8 holds 16,777,216
// addresses, and a /32 is one.
inline constexpr int ShortestPrefix = 8;
inline constexpr int LongestPrefix = 32;

// What a pasted network, written "a.b.c.d/nn" with any address of the block (blanks around it
// allowed), fills the address boxes with: for /8 to /30 its host addresses, the
// network address + 1 to the broadcast address - 1 (no echo goes to either of those two);
// for /31 and /32 the whole block, every address of which is a host's. Nothing for any other
// text, for octets above 255 and for prefixes outside 8 to 32.
struct PastedNetwork
{
    AddressRange range;
    int prefix = LongestPrefix;
    std::uint64_t hostAddresses = 0; // of the block, as the network counts them
};
std::optional<PastedNetwork> pastedNetwork(std::string_view text);

// A range pasted as "a.b.c.d-e.f.g.h", or "a.b.c.d-h" for an end that differs from the start
// in octet 4 only (blanks around it and around the "-" allowed; plain decimal octets up to
// 255). The range is the box between the two addresses, as if they had been typed into the
// boxes; nothing for any other text.
std::optional<AddressRange> dashedRange(std::string_view text);

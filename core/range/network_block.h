#pragma once

#include "core/range/address_range.h"

#include <optional>
#include <string_view>

// The shortest and longest prefixes a pasted network may have: a /8 holds 16,777,216
// addresses, and a /32 is one.
inline constexpr int ShortestPrefix = 8;
inline constexpr int LongestPrefix = 32;

// A network written "a.b.c.d/nn" (blanks around it allowed), as the range of its first to its
// last address. Every such block is a box of octet intervals, so the range holds exactly the
// block's addresses. Nothing for any other text, for octets above 255 and for prefixes
// outside 8 to 32.
std::optional<AddressRange> networkBlock(std::string_view text);

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The MAC text of a hardware address as a lookup reported it: six bytes, each as two
// upper-case hexadecimal digits, joined by "-" (17 characters). Bytes beyond the sixth are
// left out; when fewer than six were reported the missing ones show as 00. Nothing for an
// empty report or when the first four bytes are all zero (no real hardware address).
std::optional<std::string> macText(std::span<const std::uint8_t> reported);

// Whether a text is a MAC text as macText writes it, such as a results row's MAC cell holds
// when the card is known (and not "Unknown" or "n/a").
bool isMacText(std::string_view text);

// A network card's hardware address, as ARP and the neighbour table give it.
using CardAddress = std::array<std::uint8_t, 6>;

// The card of a MAC text as macText writes it; nothing for any other text ("Unknown", "").
std::optional<CardAddress> cardOfMacText(std::string_view text);

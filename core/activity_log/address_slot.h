#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A log line cut at the first IPv4 address it names: the text before it, the address, the
// text after it. Most lines of a sweep differ only in their address, so the store keeps the
// text around the address once and the address as four bytes.
struct AddressSlot
{
    std::string_view before;
    std::uint32_t address = 0;
    std::string_view after;
};

// The first address in line written exactly as appendDotted writes it (four decimal octets
// of 0 to 255 without leading zeros), standing on its own: no digit or dot right before or
// after it. Nothing when the line has none; "01.2.3.4" or "1.2.3.4.5" are no address, so that
// the line made again from the slot is always the line given.
std::optional<AddressSlot> findAddressSlot(std::string_view line);

// Appends "a.b.c.d" for the address, octet a in the highest byte.
void appendDotted(std::string &text, std::uint32_t address);

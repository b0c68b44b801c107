#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The four octets of an address as typed: index 0 is the leftmost one. Values above 255
// or below 0 are allowed; they come from what the user typed or pasted.
using Octets = std::array<std::int32_t, 4>;

// A range is a box of four independent octet intervals, not an interval of 32-bit
// numbers: every octet runs from its own start to its own end, octet 4 fastest.
struct AddressRange
{
    Octets firstOctets{};
    Octets lastOctets{};

    bool operator==(const AddressRange &) const = default;
};

// The strict number conversion used for octets and for the echo time-out: leading blanks
// (only code 32), an optional sign, then decimal digits or a hexadecimal number after one
// of the prefixes "$", "x", "X", "0x", "0X"; nothing may follow. Hexadecimal values up to
// FFFFFFFF are taken as the signed 32-bit integer with the same bits.
std::optional<std::int32_t> parseStrictInt32(std::string_view text);

// Checks the two texts of the address boxes and splits them into per-octet bounds.
// Returns nothing when the range is refused; never throws.
std::optional<AddressRange> parseAddressRange(std::string_view startText, std::string_view endText);

// For two texts that are each an address the check takes but that make no range together: the
// first octet (1 to 4) whose end is below its start. Nothing when the range is accepted, or
// when a text is no address on its own.
std::optional<int> octetEndingBelowStart(std::string_view startText, std::string_view endText);

// "a.b.c.d" in plain decimal, a negative octet keeping its "-".
std::string dottedText(const Octets &address);
// The one reading of an address written as text, everywhere an address is read: the text
// must be one the address boxes take, written in decimal digits and dots alone, each octet up
// to 255 ("010" is ten and "0001" one, as in the boxes). The address in host order
// ("198.18.0.1" is 0xC6120001); nothing for any other text, blanks, signs and hexadecimal
// octets included.
std::optional<std::uint32_t> addressFromDotted(std::string_view text);

// "a.b.c.d" of an address in host order.
std::string dottedAddress(std::uint32_t address);

// How many addresses the range holds, or nothing when the count does not fit in 64 bits.
std::optional<std::uint64_t> addressCount(const AddressRange &range);

// Walks a range in its order (octet 1 outermost, octet 4 fastest) without building a
// list, so that ranges of billions of addresses cost nothing up front.
class RangeWalker
{
public:
    explicit RangeWalker(const AddressRange &range);
    // Starts after the range's first skip addresses, which another walk has gone through.
    RangeWalker(const AddressRange &range, std::uint64_t skip);

    // Gives the next address, or false once the range is exhausted.
    bool next(Octets &address);

private:
    AddressRange range_;
    Octets current_;
    bool started_ = false;
    bool done_ = false;
};

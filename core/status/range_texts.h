#pragma once

#include "core/range/address_range.h"

#include <string>
#include <string_view>
#include <vector>

// What the status line tells of a range itself, apart from any sweep of it.

// What the two address boxes would sweep, told while no sweep runs:
//   "18 addresses: 198.18.0–1.1–9"
//   "1 address: 198.18.0.1"
//   "Not a range: octet 4 ends at 5, below its start 250"
// Empty while a box holds no address yet.
std::string rangePreviewText(std::string_view startText, std::string_view endText);

// A range as its box of octets: each octet its value, or "first–last" where it runs.
std::string boxText(const AddressRange &range);

// One line for each of the broadcast addresses that the range holds:
// "198.18.0.255 is this network's broadcast address". An echo to one is refused by the
// system ("Permission denied"), which alone would read as a lack of permission.
std::string broadcastNotes(const AddressRange &range, const std::vector<Octets> &broadcasts);

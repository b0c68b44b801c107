#include "core/status/range_texts.h"

#include "core/status/sweep_status.h"

namespace {

constexpr const char *EnDash = "\u2013";

bool holds(const AddressRange &range, const Octets &address)
{
    for (std::size_t i = 0; i < 4; ++i)
        if (address[i] < range.firstOctets[i] || address[i] > range.lastOctets[i])
            return false;
    return true;
}

} // namespace

std::string boxText(const AddressRange &range)
{
    std::string text;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0)
            text += '.';
        text += std::to_string(range.firstOctets[i]);
        if (range.lastOctets[i] != range.firstOctets[i])
            text += EnDash + std::to_string(range.lastOctets[i]);
    }
    return text;
}

std::string rangePreviewText(std::string_view startText, std::string_view endText)
{
    if (const auto range = parseAddressRange(startText, endText)) {
        const auto count = addressCount(*range);
        return totalText(count) + (count == 1u ? " address: " : " addresses: ") + boxText(*range);
    }
    if (const auto octet = octetEndingBelowStart(startText, endText)) {
        const auto start = parseAddressRange(startText, startText)->firstOctets;
        const auto end = parseAddressRange(endText, endText)->firstOctets;
        const auto i = static_cast<std::size_t>(*octet - 1);
        return "Not a range: octet " + std::to_string(*octet) + " ends at " +
               std::to_string(end[i]) + ", below its start " + std::to_string(start[i]);
    }
    return {};
}

std::string broadcastNotes(const AddressRange &range, const std::vector<Octets> &broadcasts)
{
    std::string notes;
    for (const Octets &address : broadcasts) {
        if (!holds(range, address))
            continue;
        if (!notes.empty())
            notes += '\n';
        notes += dottedText(address) + " is this network's broadcast address";
    }
    return notes;
}

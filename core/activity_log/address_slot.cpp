#include "core/activity_log/address_slot.h"

#include "core/range/decimal_text.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether the character may stand next to an address without being part of a longer number.
bool standsApart(std::string_view line, std::size_t at)
{
    return at >= line.size() || (!isDigit(line[at]) && line[at] != '.');
}

// One octet at line[at]: up to three digits, no leading zero, at most 255. Moves at past it.
std::optional<std::uint32_t> octetAt(std::string_view line, std::size_t &at)
{
    std::size_t end = at;
    std::uint32_t value = 0;
    while (end < line.size() && isDigit(line[end]) && end - at < 3) {
        value = value * 10 + static_cast<std::uint32_t>(line[end] - '0');
        ++end;
    }
    const std::size_t length = end - at;
    if (length == 0 || value > 255 || (length > 1 && line[at] == '0'))
        return std::nullopt;
    at = end;
    return value;
}

std::optional<std::uint32_t> addressAt(std::string_view line, std::size_t start, std::size_t &end)
{
    std::uint32_t address = 0;
    std::size_t at = start;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at >= line.size() || line[at] != '.')
                return std::nullopt;
            ++at;
        }
        const auto octet = octetAt(line, at);
        if (!octet)
            return std::nullopt;
        address = address << 8 | *octet;
    }
    if (!standsApart(line, at))
        return std::nullopt;
    end = at;
    return address;
}

} // namespace

std::optional<AddressSlot> findAddressSlot(std::string_view line)
{
    for (std::size_t start = 0; start < line.size(); ++start) {
        if (!isDigit(line[start]) || (start > 0 && !standsApart(line, start - 1)))
            continue;
        std::size_t end = 0;
        if (const auto address = addressAt(line, start, end))
            return AddressSlot{line.substr(0, start), *address, line.substr(end)};
    }
    return std::nullopt;
}

void appendDotted(std::string &text, std::uint32_t address)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        appendDecimal(text, (address >> shift) & 0xFF);
        if (shift > 0)
            text += '.';
    }
}

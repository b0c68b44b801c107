#include "core/range/network_block.h"

#include <cstdint>

namespace {

// Plain decimal digits, at most three, up to 255 (or up to most).
std::optional<int> smallNumber(std::string_view digits, int most)
{
    if (digits.empty() || digits.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > most)
        return std::nullopt;
    return value;
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

std::optional<AddressRange> networkBlock(std::string_view text)
{
    text = trimmed(text);
    const auto slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const auto prefix = smallNumber(text.substr(slash + 1), LongestPrefix);
    if (!prefix || *prefix < ShortestPrefix)
        return std::nullopt;
    std::uint32_t address = 0;
    std::string_view rest = text.substr(0, slash);
    for (int i = 0; i < 4; ++i) {
        const auto dot = rest.find('.');
        if ((i < 3) != (dot != std::string_view::npos))
            return std::nullopt;
        const auto octet = smallNumber(rest.substr(0, dot), 255);
        if (!octet)
            return std::nullopt;
        address = address << 8 | static_cast<std::uint32_t>(*octet);
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    const std::uint32_t hostBits = *prefix == 32 ? 0u : (std::uint32_t{1} << (32 - *prefix)) - 1u;
    const std::uint32_t first = address & ~hostBits;
    const std::uint32_t last = first | hostBits;
    AddressRange range;
    for (int i = 0; i < 4; ++i) {
        const int shift = 24 - 8 * i;
        range.StartOctet[static_cast<std::size_t>(i)] =
            static_cast<std::int32_t>(first >> shift & 0xFF);
        range.EndOctet[static_cast<std::size_t>(i)] =
            static_cast<std::int32_t>(last >> shift & 0xFF);
    }
    return range;
}

#include "core/range/network_block.h"

#include <cstdint>

namespace {

// Plain decimal digits, at most three, up to most: a prefix or a last octet.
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

Octets octetsOf(std::uint32_t address)
{
    Octets octets;
    for (std::size_t i = 0; i < 4; ++i)
        octets[i] = static_cast<std::int32_t>(address >> (24 - 8 * i) & 0xFF);
    return octets;
}

struct Block
{
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    int prefix = 0;
};

std::optional<Block> parseBlock(std::string_view text)
{
    text = trimmed(text);
    const auto slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const auto prefix = smallNumber(text.substr(slash + 1), LongestPrefix);
    if (!prefix || *prefix < ShortestPrefix)
        return std::nullopt;
    const auto address = addressFromDotted(text.substr(0, slash));
    if (!address)
        return std::nullopt;
    const std::uint32_t hostBits = *prefix == 32 ? 0u : (std::uint32_t{1} << (32 - *prefix)) - 1u;
    const std::uint32_t first = *address & ~hostBits;
    return Block{first, first | hostBits, *prefix};
}

} // namespace

std::optional<PastedNetwork> pastedNetwork(std::string_view text)
{
    const auto block = parseBlock(text);
    if (!block)
        return std::nullopt;
    const std::uint64_t size = std::uint64_t{block->last - block->first} + 1;
    // The smallest blocks have no network and no broadcast address of their own.
    if (block->prefix >= 31)
        return PastedNetwork{{octetsOf(block->first), octetsOf(block->last)}, block->prefix, size};
    return PastedNetwork{
        {octetsOf(block->first + 1), octetsOf(block->last - 1)}, block->prefix, size - 2};
}

std::optional<AddressRange> dashedRange(std::string_view text)
{
    text = trimmed(text);
    const auto dash = text.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const auto start = addressFromDotted(trimmed(text.substr(0, dash)));
    if (!start)
        return std::nullopt;
    const std::string_view endText = trimmed(text.substr(dash + 1));
    std::optional<std::uint32_t> end = addressFromDotted(endText);
    if (!end && endText.find('.') == std::string_view::npos) {
        const auto last = smallNumber(endText, 255);
        if (last)
            end = (*start & ~std::uint32_t{0xFF}) | static_cast<std::uint32_t>(*last);
    }
    if (!end)
        return std::nullopt;
    return AddressRange{octetsOf(*start), octetsOf(*end)};
}

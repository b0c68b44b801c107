#include "core/lookup/mac_text.h"

#include <algorithm>
#include <array>
#include <string_view>

std::optional<std::string> macText(std::span<const std::uint8_t> reported)
{
    if (reported.empty())
        return std::nullopt;

    std::array<std::uint8_t, 6> bytes{};
    std::copy_n(reported.begin(), std::min(reported.size(), bytes.size()), bytes.begin());
    if (std::all_of(bytes.begin(), bytes.begin() + 4, [](std::uint8_t b) { return b == 0; }))
        return std::nullopt;

    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        if (!text.empty())
            text += '-';
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

bool isMacText(std::string_view text)
{
    if (text.size() != 17)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool ok = i % 3 == 2 ? c == '-' : (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (!ok)
            return false;
    }
    return true;
}

std::optional<CardAddress> cardOfMacText(std::string_view text)
{
    if (!isMacText(text))
        return std::nullopt;
    const auto digit = [](char c) {
        return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    };
    CardAddress card{};
    for (std::size_t i = 0; i < card.size(); ++i)
        card[i] = static_cast<std::uint8_t>(digit(text[i * 3]) << 4 | digit(text[i * 3 + 1]));
    return card;
}

#include "core/range/address_range.h"

#include "core/range/decimal_text.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::size_t MaxTextLength = 15;
constexpr std::size_t MinTextLength = 7;

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool keepsTextRules(std::string_view text)
{
    if (text.size() > MaxTextLength || text.size() < MinTextLength)
        return false;
    if (std::count(text.begin(), text.end(), '.') != 3)
        return false;
    if (text.find("..") != std::string_view::npos)
        return false;
    return text.front() != '.' && text.back() != '.';
}

// Cuts a text that keeps the text rules at its three dots.
std::array<std::string_view, 4> splitOctetTexts(std::string_view text)
{
    std::array<std::string_view, 4> parts;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto dot = text.find('.');
        parts[i] = text.substr(0, dot);
        text.remove_prefix(dot + 1);
    }
    parts[3] = text;
    return parts;
}

} // namespace

std::optional<std::int32_t> parseStrictInt32(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;

    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    bool hex = false;
    if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
        hex = true;
        pos += 1;
    } else if (pos + 1 < text.size() && text[pos] == '0' &&
               (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hex = true;
        pos += 2;
    }

    const std::string_view digits = text.substr(pos);
    if (digits.empty())
        return std::nullopt;

    const std::uint64_t base = hex ? 16 : 10;
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit =
            hex ? hexDigitValue(c) : (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * base + static_cast<std::uint64_t>(digit);
        if (value > limit)
            return std::nullopt;
    }

    // Hexadecimal numbers carry the bits of a 32-bit integer; decimal ones their value.
    std::int64_t signedValue = hex ? static_cast<std::int32_t>(static_cast<std::uint32_t>(value))
                                   : static_cast<std::int64_t>(value);
    if (negative)
        signedValue = -signedValue;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(signedValue));
}

std::optional<AddressRange> parseAddressRange(std::string_view startText, std::string_view endText)
{
    if (!keepsTextRules(startText) || !keepsTextRules(endText))
        return std::nullopt;

    const auto startParts = splitOctetTexts(startText);
    const auto endParts = splitOctetTexts(endText);
    AddressRange range;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto start = parseStrictInt32(startParts[i]);
        const auto end = parseStrictInt32(endParts[i]);
        if (!start || !end || *start > *end)
            return std::nullopt;
        range.firstOctets[i] = *start;
        range.lastOctets[i] = *end;
    }
    return range;
}

std::optional<int> octetEndingBelowStart(std::string_view startText, std::string_view endText)
{
    // Each text against itself passes every rule but the comparison of the two.
    const auto start = parseAddressRange(startText, startText);
    const auto end = parseAddressRange(endText, endText);
    if (!start || !end)
        return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i)
        if (end->firstOctets[i] < start->firstOctets[i])
            return static_cast<int>(i) + 1;
    return std::nullopt;
}

std::string dottedText(const Octets &address)
{
    std::string text;
    text.reserve(MaxTextLength);
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (i > 0)
            text += '.';
        appendDecimal(text, address[i]);
    }
    return text;
}

std::optional<std::uint32_t> addressFromDotted(std::string_view text)
{
    if (text.find_first_not_of("0123456789.") != std::string_view::npos)
        return std::nullopt;
    const auto range = parseAddressRange(text, text);
    if (!range)
        return std::nullopt;
    std::uint32_t address = 0;
    for (const std::int32_t octet : range->firstOctets) {
        if (octet > 255)
            return std::nullopt;
        address = address << 8 | static_cast<std::uint32_t>(octet);
    }
    return address;
}

std::string dottedAddress(std::uint32_t address)
{
    std::string text;
    text.reserve(MaxTextLength);
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (shift < 24)
            text += '.';
        appendDecimal(text, address >> shift & 0xFF);
    }
    return text;
}

std::optional<std::uint64_t> addressCount(const AddressRange &range)
{
    std::uint64_t count = 1;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto span = static_cast<std::uint64_t>(
            static_cast<std::int64_t>(range.lastOctets[i]) - range.firstOctets[i] + 1);
        if (__builtin_mul_overflow(count, span, &count))
            return std::nullopt;
    }
    return count;
}

RangeWalker::RangeWalker(const AddressRange &range) : range_(range), current_(range.firstOctets)
{
    done_ =
        !std::equal(range.firstOctets.begin(), range.firstOctets.end(), range.lastOctets.begin(),
                    [](std::int32_t s, std::int32_t e) { return s <= e; });
}

RangeWalker::RangeWalker(const AddressRange &range, std::uint64_t skip) : RangeWalker(range)
{
    if (done_ || skip == 0)
        return;
    // In range order the addresses count like an odometer whose wheels are the octets, octet
    // 4 fastest: skip's digits, each wheel's size its base, are the steps from each start.
    for (int i = 3; i >= 0; --i) {
        const auto span = static_cast<std::uint64_t>(
            static_cast<std::int64_t>(range.lastOctets[i]) - range.firstOctets[i] + 1);
        current_[i] = static_cast<std::int32_t>(range.firstOctets[i] +
                                                static_cast<std::int64_t>(skip % span));
        skip /= span;
    }
    done_ = skip > 0; // beyond the range's last address
}

bool RangeWalker::next(Octets &address)
{
    if (done_)
        return false;
    if (!started_) {
        started_ = true;
        address = current_;
        return true;
    }
    // Count up like an odometer: octet 4 first, carrying into the octets on its left.
    for (int i = 3; i >= 0; --i) {
        if (current_[i] < range_.lastOctets[i]) {
            ++current_[i];
            address = current_;
            return true;
        }
        current_[i] = range_.firstOctets[i];
    }
    done_ = true;
    return false;
}

// Feeds arbitrary texts to the range check and to the number conversion behind it, and
// compares both with a small model written from their rules, the model kept as plain as
// possible rather than fast.

#include "core/range/address_range.h"
#include "tests/fuzz/fuzz_require.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

// Blanks first, an optional sign, then decimal digits or a hexadecimal number after one
// of its prefixes, and nothing after the number.
std::optional<std::int32_t> modelNumber(const std::string &text)
{
    static const std::regex form("^ *([+-]?)(?:([0-9]+)|(?:\\$|x|X|0x|0X)([0-9a-fA-F]+))$");
    std::smatch parts;
    if (!std::regex_match(text, parts, form))
        return std::nullopt;
    const bool negative = parts[1] == "-";
    const bool hex = parts[3].matched;
    std::string digits = hex ? parts[3].str() : parts[2].str();
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits.size() > (hex ? 8u : 10u))
        return std::nullopt;
    const std::int64_t value = std::stoll(digits, nullptr, hex ? 16 : 10);
    if (hex) {
        // The bits of a 32-bit integer, negated as such.
        const auto bits = static_cast<std::uint32_t>(value);
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    if (value > (negative ? 2147483648LL : 2147483647LL))
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::vector<std::string> cutAtDots(const std::string &text)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// A text of 7 to 15 characters with three dots, none of them first, last or next to
// another, that is cut into its four octet texts.
std::optional<std::vector<std::string>> modelOctetTexts(const std::string &text)
{
    if (text.size() < 7 || text.size() > 15)
        return std::nullopt;
    const auto parts = cutAtDots(text);
    if (parts.size() != 4)
        return std::nullopt;
    for (const auto &part : parts)
        if (part.empty())
            return std::nullopt;
    return parts;
}

std::optional<AddressRange> modelRange(const std::string &start, const std::string &end)
{
    const auto startParts = modelOctetTexts(start);
    const auto endParts = modelOctetTexts(end);
    if (!startParts || !endParts)
        return std::nullopt;
    AddressRange range;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto low = modelNumber((*startParts)[i]);
        const auto high = modelNumber((*endParts)[i]);
        if (!low || !high || *low > *high)
            return std::nullopt;
        range.firstOctets[i] = *low;
        range.lastOctets[i] = *high;
    }
    return range;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The whole input is one number's text; cut at its first line break, it is the texts
    // of the two address boxes.
    const std::string input(reinterpret_cast<const char *>(data), size);
    require(parseStrictInt32(input) == modelNumber(input));

    const auto cut = input.find('\n');
    const std::string start = input.substr(0, cut);
    const std::string end = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    const auto range = parseAddressRange(start, end);
    require(range == modelRange(start, end));

    if (range) {
        // The dotted texts of an accepted range's corners name the same range again,
        // whenever they fit into the boxes.
        const std::string first = dottedText(range->firstOctets);
        const std::string last = dottedText(range->lastOctets);
        if (first.size() <= 15 && last.size() <= 15)
            require(parseAddressRange(first, last) == range);
        const auto count = addressCount(*range);
        require(!count || *count >= 1);
    }
    return 0;
}

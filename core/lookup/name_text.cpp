#include "core/lookup/name_text.h"

#include <cstdint>
#include <optional>

namespace {

constexpr std::size_t LongestName = 255;

// The next code point of strict UTF-8 at text[at], advancing at; nothing for an invalid,
// overlong or cut-off sequence, a surrogate or a value past U+10FFFF.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t &at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return std::nullopt;
        value = value << 6 | (byte(at + i) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    at += length;
    return value;
}

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool separatesLines(char32_t c)
{
    return c == 0x2028 || c == 0x2029;
}

// The format characters (general category Cf) of Unicode 15.
bool isFormatCharacter(char32_t c)
{
    struct Span
    {
        char32_t first;
        char32_t last;
    };
    static constexpr Span Format[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
        {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
        {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
        {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const Span &span : Format)
        if (c >= span.first && c <= span.last)
            return true;
    return false;
}

// What a spreadsheet takes for the start of a formula when a cell begins with it.
bool startsFormula(char32_t c)
{
    return c == U'=' || c == U'+' || c == U'-' || c == U'@';
}

} // namespace

bool isShowableName(std::string_view name)
{
    if (name.empty() || name.size() > LongestName)
        return false;
    bool cellStarts = true; // the next character begins what a spreadsheet reads as a cell
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<char32_t> c = nextCodePoint(name, at);
        if (!c || isControl(*c) || separatesLines(*c) || isFormatCharacter(*c) || *c == U',' ||
            *c == U'"' || (cellStarts && startsFormula(*c)))
            return false;
        cellStarts = *c == U';';
    }
    return true;
}

bool isShowableText(std::string_view text, std::size_t longest)
{
    if (text.size() > longest)
        return false;
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> c = nextCodePoint(text, at);
        if (!c || isControl(*c) || separatesLines(*c) || isFormatCharacter(*c))
            return false;
    }
    return true;
}

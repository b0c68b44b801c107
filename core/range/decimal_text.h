#pragma once

#include <charconv>
#include <cstdint>
#include <string>

// Appends the plain decimal text of a number to text, without a locale and without
// formatting machinery: the sweep writes a few numbers for every address.
inline void appendDecimal(std::string &text, std::int64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

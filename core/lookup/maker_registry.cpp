#include "core/lookup/maker_registry.h"

#include <array>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Reads one CSV record from text at position: quoted fields may hold commas, doubled
// quotes and line breaks. False at the end of the text.
bool readRecord(std::string_view text, std::size_t &position, std::vector<std::string> &fields)
{
    fields.clear();
    if (position >= text.size())
        return false;
    std::string field;
    bool quoted = false;
    while (position < text.size()) {
        const char c = text[position++];
        if (quoted) {
            if (c != '"')
                field += c;
            else if (position < text.size() && text[position] == '"') {
                field += '"';
                ++position;
            } else
                quoted = false;
        } else if (c == '"')
            quoted = true;
        else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
        } else if (c == '\n')
            break;
        else if (c != '\r')
            field += c;
    }
    fields.push_back(std::move(field));
    return true;
}

std::optional<std::uint64_t> hexValue(std::string_view digits)
{
    if (digits.empty() || digits.size() > 12)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return value;
}

std::string trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

constexpr std::array<int, 3> PrefixBits{36, 28, 24}; // longest first

} // namespace

std::optional<std::uint64_t> macBits(std::string_view macText)
{
    if (macText.size() != 17)
        return std::nullopt;
    std::string digits;
    for (std::size_t i = 0; i < macText.size(); ++i) {
        if (i % 3 == 2) {
            if (macText[i] != '-' && macText[i] != ':')
                return std::nullopt;
        } else
            digits += macText[i];
    }
    return hexValue(digits);
}

bool isLocallyAdministered(std::uint64_t mac)
{
    return (mac >> 40 & 0x02) != 0;
}

std::size_t MakerRegistry::addCsv(std::string_view text)
{
    std::size_t added = 0;
    std::size_t position = 0;
    std::vector<std::string> fields;
    while (readRecord(text, position, fields)) {
        if (fields.size() < 3)
            continue;
        const std::string &assignment = fields[1];
        const int bits = static_cast<int>(assignment.size()) * 4;
        const auto prefix = hexValue(assignment);
        const std::string name = trimmed(fields[2]);
        if (!prefix || (bits != 24 && bits != 28 && bits != 36) || name.empty())
            continue; // the heading, or a line that names no block
        blocks_.insert_or_assign(key(bits, *prefix), name);
        ++added;
    }
    return added;
}

MakerRegistry MakerRegistry::readFolder(const std::string &folder)
{
    MakerRegistry registry;
    for (const char *file : {"oui.csv", "mam.csv", "oui36.csv"}) {
        std::ifstream in(folder + "/" + file, std::ios::binary);
        if (!in)
            continue;
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        registry.addCsv(text);
    }
    return registry;
}

std::optional<std::string> MakerRegistry::maker(std::string_view macText) const
{
    const auto mac = macBits(macText);
    if (!mac)
        return std::nullopt;
    for (const int bits : PrefixBits) {
        const auto found = blocks_.find(key(bits, *mac >> (48 - bits)));
        if (found != blocks_.end())
            return found->second;
    }
    return std::nullopt;
}

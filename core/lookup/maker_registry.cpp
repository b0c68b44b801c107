#include "core/lookup/maker_registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

namespace {

// Registry, Assignment and Organization Name: the address after them is never read.
constexpr std::size_t KeptFields = 3;
// Enough for a name cut to MostNameBytes, plus spaces that trimming takes away.
constexpr std::size_t KeptFieldBytes = 4 * MakerRegistry::MostNameBytes;

// Reads one CSV record from text at position: quoted fields may hold commas, doubled
// quotes and line breaks. Keeps at most the first KeptFields fields, each cut to
// KeptFieldBytes, so that a hostile line costs no more memory than a true one. False at the
// end of the text.
bool readRecord(std::string_view text, std::size_t &position, std::vector<std::string> &fields)
{
    fields.clear();
    if (position >= text.size())
        return false;
    std::string field;
    std::size_t fieldCount = 0;
    bool quoted = false;
    const auto keep = [&](char c) {
        if (fieldCount < KeptFields && field.size() < KeptFieldBytes)
            field += c;
    };
    const auto endField = [&] {
        if (fieldCount++ < KeptFields)
            fields.push_back(std::move(field));
        field.clear();
    };
    while (position < text.size()) {
        const char c = text[position++];
        if (quoted) {
            if (c != '"')
                keep(c);
            else if (position < text.size() && text[position] == '"') {
                keep('"');
                ++position;
            } else
                quoted = false;
        } else if (c == '"')
            quoted = true;
        else if (c == ',')
            endField();
        else if (c == '\n')
            break;
        else if (c != '\r')
            keep(c);
    }
    endField();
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

// The name cut to MostNameBytes at a character's start, with an ellipsis when it was cut.
std::string capped(std::string name)
{
    if (name.size() <= MakerRegistry::MostNameBytes)
        return name;
    std::size_t end = MakerRegistry::MostNameBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end; // a continuation byte of UTF-8
    name.resize(end);
    return name + "\u2026";
}

// The whole text of a regular file of at most MostFileBytes; nothing for anything else (a
// device, a pipe, a folder, a link to one of them) or a file that cannot be read.
std::optional<std::string> readRegularFile(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> text;
    struct stat status
    {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uint64_t>(status.st_size) <= MakerRegistry::MostFileBytes) {
        text.emplace();
        // A file that grows past the bound while it is read is refused too.
        std::array<char, 65536> chunk{};
        ssize_t got = 0;
        while (text && (got = read(fd, chunk.data(), chunk.size())) != 0) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 ||
                text->size() + static_cast<std::size_t>(got) > MakerRegistry::MostFileBytes)
                text.reset();
            else
                text->append(chunk.data(), static_cast<std::size_t>(got));
        }
    }
    close(fd);
    return text;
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
        const std::string name = capped(trimmed(fields[2]));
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
        if (const std::optional<std::string> text = readRegularFile(folder + "/" + file))
            registry.addCsv(*text);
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

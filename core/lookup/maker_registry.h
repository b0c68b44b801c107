#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Who made a network card, from the IEEE's registries of address blocks as Debian's
// ieee-data package ships them: CSV files with the columns Registry, Assignment (6, 7 or 9
// hexadecimal digits: a block of 24, 28 or 36 bits), Organization Name, Organization Address.
// Within a block the longest prefix names the maker.
class MakerRegistry
{
public:
    // Where Debian puts the three registries of MAC address blocks.
    static constexpr const char *DebianFolder = "/usr/share/ieee-data";
    // A maker's name is cut to this many bytes (a tooltip shows it); a registry file longer
    // than MostFileBytes (Debian's are a few megabytes) is not read at all.
    static constexpr std::size_t MostNameBytes = 256;
    static constexpr std::uint64_t MostFileBytes = 64u << 20;

    // Adds the blocks of one registry file's text. Lines that name no block are skipped; a
    // broken file adds what it holds up to where it breaks. Gives the blocks added.
    std::size_t addCsv(std::string_view text);

    // Reads oui.csv, mam.csv and oui36.csv from folder; a file that is missing, cannot be
    // read, is no regular file or is longer than MostFileBytes adds nothing.
    static MakerRegistry readFolder(const std::string &folder);

    // The maker of a MAC address in the table's form ("00-1A-2B-3C-4D-5E"), nothing when no
    // block holds it or the text is no such address.
    std::optional<std::string> maker(std::string_view macText) const;

    std::size_t size() const { return blocks_.size(); }

private:
    // By prefix length in bits and the prefix's value, so that a look-up tries the three
    // lengths, longest first.
    static std::uint64_t key(int bits, std::uint64_t prefix)
    {
        return static_cast<std::uint64_t>(bits) << 56 | prefix;
    }
    std::unordered_map<std::uint64_t, std::string> blocks_;
};

// The 48 bits of a MAC text such as "00-1A-2B-3C-4D-5E" (":" also separates), or nothing.
std::optional<std::uint64_t> macBits(std::string_view macText);

// Whether the address was set locally rather than given by a maker: the second-lowest bit of
// its first byte.
bool isLocallyAdministered(std::uint64_t mac);

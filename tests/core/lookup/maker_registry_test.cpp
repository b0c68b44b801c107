#include "core/lookup/maker_registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

const std::string Fixtures = QUILLET_MAKER_FIXTURES;

} // namespace

// The three registries together: a 36-bit block inside a 28-bit one inside a 24-bit one, the
// longest naming the maker; quoted names with doubled quotes and addresses over two lines.
TEST(MakerRegistry, NamesTheMakerOfTheLongestBlock)
{
    const MakerRegistry registry = MakerRegistry::readFolder(Fixtures);
    struct Case
    {
        const char *mac;
        std::optional<std::string> maker;
    };
    const Case cases[] = {
        {"00-1A-2B-3C-4D-5E", "Ayecom Technology Co."},
        {"00:1a:2b:00:00:01", "Ayecom Technology Co."},
        {"70-B3-D5-F2-FF-FF", "TELEPLATFORMS"},               // 36 bits
        {"70-B3-D5-1F-00-00", "Twenty-Eight Bits Ltd"},       // 28 bits
        {"70-B3-D5-20-00-00", "IEEE Registration Authority"}, // 24 bits
        {"00-1E-FC-00-00-01", "JSC \"MASSA-K\""},
        {"7C-2E-0D-00-00-01", "Blackmagic Design"}, // after a record over two lines
        {"00-00-5E-00-53-01", std::nullopt},
        {"00-1A-2B-3C-4D", std::nullopt},
        {"n/a", std::nullopt},
        {"00-1A-2B-3C-4D-5G", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(registry.maker(c.mac), c.maker) << c.mac;
}

TEST(MakerRegistry, AMissingOrBrokenFileCostsOnlyItsOwnBlocks)
{
    EXPECT_EQ(MakerRegistry::readFolder(Fixtures + "/nowhere").size(), 0u);

    MakerRegistry registry;
    // A short line, a wrong length, a non-hex assignment and an empty name add nothing; an
    // unclosed quote swallows the rest of the file into its name.
    EXPECT_EQ(registry.addCsv("MA-L,001A2B,Good Maker,Somewhere\n"
                              "MA-L,00\n"
                              "MA-L,00ABC,Five Digits,\n"
                              "MA-L,00ZZ00,Not Hex,\n"
                              "MA-L,00ABCD,,No Name\n"
                              "MA-L,00ABCE,\"Unclosed,\n"
                              "MA-L,00ABCF,Swallowed,\n"),
              2u);
    EXPECT_EQ(registry.maker("00-1A-2B-00-00-00"), "Good Maker");
    EXPECT_EQ(registry.maker("00-AB-CD-00-00-00"), std::nullopt);
    EXPECT_EQ(registry.maker("00-AB-CF-00-00-00"), std::nullopt);
    EXPECT_EQ(registry.addCsv(std::string("\0\0,\"\"\"", 6)), 0u);
}

TEST(MakerRegistry, TellsLocallyAdministeredAddresses)
{
    EXPECT_TRUE(isLocallyAdministered(*macBits("02-1A-00-00-00-01")));
    EXPECT_TRUE(isLocallyAdministered(*macBits("FE-00-00-00-00-00")));
    EXPECT_FALSE(isLocallyAdministered(*macBits("00-1A-2B-3C-4D-5E")));
    EXPECT_FALSE(isLocallyAdministered(*macBits("FD-00-00-00-00-00")));
    EXPECT_EQ(macBits("02-1A-00-00-00"), std::nullopt);
}

#include "core/lookup/maker_registry.h"

#include "tests/core/temp_folder.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

// A name far longer than any maker's is cut, at a character's start; the block still names it.
TEST(MakerRegistry, CutsANameThatNoMakerHas)
{
    MakerRegistry registry;
    const std::string longName = "\xC3\xA9" + std::string(1'000'000, 'x'); // starts with "é"
    ASSERT_EQ(registry.addCsv("MA-L,001A2B,\"" + longName +
                              "\",Somewhere\n"
                              "MA-L,001A2C,Short Maker,Somewhere\n"),
              2u);
    const std::optional<std::string> cut = registry.maker("00-1A-2B-00-00-00");
    ASSERT_TRUE(cut);
    EXPECT_LE(cut->size(), MakerRegistry::MostNameBytes + 3); // and an ellipsis
    EXPECT_TRUE(cut->starts_with("\xC3\xA9xxx"));
    EXPECT_TRUE(cut->ends_with("x\u2026"));
    EXPECT_EQ(registry.maker("00-1A-2C-00-00-00"), "Short Maker");
}

namespace {

struct Reading
{
    int blocks = -1; // -1 when the child failed, or read for longer than half a minute
    long peakKib = 0;
};

// Reads the folder's registries in a child process, which a reading that never ends cannot
// hold for long: how many blocks it found and the most memory it used.
Reading readInChild(const std::string &folder)
{
    const pid_t child = fork();
    if (child == 0) {
        alarm(30);
        const MakerRegistry registry = MakerRegistry::readFolder(folder);
        _exit(static_cast<int>(std::min<std::size_t>(registry.size(), 100)));
    }
    int status = 0;
    rusage usage{};
    Reading reading;
    if (child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) {
        reading.blocks = WEXITSTATUS(status);
        reading.peakKib = usage.ru_maxrss;
    }
    return reading;
}

} // namespace

class MakerRegistryFiles : public TempFolderTest
{
protected:
    void write(const std::string &name, const std::string &text)
    {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
};

// What the registries' folder may hold besides Debian's files: a link to a device that never
// ends, a folder, a file past the bound, a line of ten million commas. Each adds nothing, or
// only its blocks, at the cost of a few times its size; the true file beside them counts.
TEST_F(MakerRegistryFiles, ReadsOnlyRegularFilesOfASaneSizeAtASmallCostPerEntry)
{
    write("oui.csv", "MA-L,001A2B,Good Maker,Somewhere\n");
    std::filesystem::create_symlink("/dev/zero", dir_ / "mam.csv");
    std::filesystem::create_directory(dir_ / "oui36.csv");
    EXPECT_EQ(readInChild(dir_.string()).blocks, 1);

    std::filesystem::remove(dir_ / "mam.csv");
    std::filesystem::resize_file(dir_ / "oui.csv", MakerRegistry::MostFileBytes + 1);
    EXPECT_EQ(readInChild(dir_.string()).blocks, 0);

    write("oui.csv", "MA-L,001A2B,Good Maker,Somewhere\n");
    write("mam.csv", "MA-M,001A2C0," + std::string(10'000'000, ',') + "\n");
    const Reading commas = readInChild(dir_.string());
    EXPECT_EQ(commas.blocks, 1);
    EXPECT_LT(commas.peakKib, 200 * 1024) << "KiB to read 10 MB";
}

#include "core/range/address_range.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

struct RangeCase
{
    const char *start;
    const char *end;
    std::optional<AddressRange> expected;
};

AddressRange rangeOf(Octets start, Octets end)
{
    return AddressRange{start, end};
}

std::vector<std::string> walk(const AddressRange &range)
{
    std::vector<std::string> texts;
    RangeWalker walker(range);
    Octets address;
    while (walker.next(address))
        texts.push_back(dottedText(address));
    return texts;
}

} // namespace

TEST(ParseAddressRange, AcceptsAndRefusesAsTheBoxesAreTyped)
{
    const std::vector<RangeCase> cases = {
        {"192.168.1.1", "192.168.1.254", rangeOf({192, 168, 1, 1}, {192, 168, 1, 254})},
        {"10.0.0.5", "10.0.1.9", rangeOf({10, 0, 0, 5}, {10, 0, 1, 9})},
        {"10.0.0.250", "10.0.1.5", std::nullopt}, // octet 4 falls although the address rises
        {"10.0.0.1", "10.0.0.1", rangeOf({10, 0, 0, 1}, {10, 0, 0, 1})},
        {"1.1.1.1", "1.1.1.300", rangeOf({1, 1, 1, 1}, {1, 1, 1, 300})}, // no bound at 255
        {"1.2.3.4", "1.2.3.4", rangeOf({1, 2, 3, 4}, {1, 2, 3, 4})},     // 7 characters
        {"1.2.34", "1.2.3.4", std::nullopt},                             // 6 characters
        {"1.2.3.4", "1.2.34", std::nullopt},
        {"255.255.255.255", "255.255.255.255", rangeOf({255, 255, 255, 255}, {255, 255, 255, 255})},
        {"0255.255.255.255", "255.255.255.255", std::nullopt}, // 16 characters
        {"010.000.000.001", "10.0.0.1", rangeOf({10, 0, 0, 1}, {10, 0, 0, 1})},
        {"", "1.2.3.4", std::nullopt},
        {"1.2.3.4", "", std::nullopt},
        {"1..2.34", "1.2.3.4", std::nullopt},
        {".1.2.34", "1.2.3.4", std::nullopt},
        {"1.2.34.", "1.2.3.4", std::nullopt},
        {"1.2.3.4", "1.2.34.", std::nullopt},
        {"1.2.3.4.5", "1.2.3.4.5", std::nullopt},                     // four dots
        {"1.2.3", "1.2.3.4", std::nullopt},                           // two dots, too short
        {" 1.2.3.4", "1.2.3.4", rangeOf({1, 2, 3, 4}, {1, 2, 3, 4})}, // leading blank skipped
        {"1.2.3.4 ", "1.2.3.4", std::nullopt},                        // trailing blank refused
        {"1.2.3.\t4", "1.2.3.4", std::nullopt},                       // only blanks are skipped
        {"$A.0.0.1", "10.0.0.1", rangeOf({10, 0, 0, 1}, {10, 0, 0, 1})},
        {"-1.0.0.1", "1.0.0.1", rangeOf({-1, 0, 0, 1}, {1, 0, 0, 1})},
        {"1.0.0.1", "-1.0.0.1", std::nullopt}, // start above end in octet 1
        {"a.b.c.d", "1.2.3.4", std::nullopt},
        {"1.2.3.+", "1.2.3.4", std::nullopt}, // a sign alone
        {"1.2.3.$", "1.2.3.4", std::nullopt}, // a prefix alone
        {"1.2.3.0x", "1.2.3.4", std::nullopt},
        {"1.2.3.0x4", "1.2.3.4", rangeOf({1, 2, 3, 4}, {1, 2, 3, 4})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("start '") + c.start + "' end '" + c.end + "'");
        EXPECT_EQ(parseAddressRange(c.start, c.end), c.expected);
    }
}

TEST(StrToInt32, ConvertsTheStrictNumberForms)
{
    const std::vector<std::pair<const char *, std::optional<std::int32_t>>> cases = {
        {"0", 0},
        {"000", 0},
        {"010", 10},
        {"1500", 1500},
        {"   1500", 1500},
        {"1500 ", std::nullopt},
        {"\t1500", std::nullopt},
        {"+7", 7},
        {"-5", -5},
        {"-0", 0},
        {"$3E8", 1000},
        {"$3e8", 1000},
        {"x10", 16},
        {"X10", 16},
        {"0x10", 16},
        {"0X1f", 31},
        {"-$10", -16},
        {" +$10", 16},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$100000000", std::nullopt},
        {"2147483647", INT32_MAX},
        {"2147483648", std::nullopt},
        {"-2147483648", INT32_MIN},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"x", std::nullopt},
        {"$G", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"--1", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(std::string("text '") + text + "'");
        EXPECT_EQ(parseStrictInt32(text), expected);
    }
}

// Every reader of an address written as text (the probe's targets, the lookups, the device
// list, a saved or pasted sweep) takes what the boxes take, in decimal digits alone, and
// writes it back in plain decimal.
TEST(AddressFromDotted, TakesDecimalAddressesAsTheBoxesDo)
{
    struct Case
    {
        const char *text;
        std::optional<std::uint32_t> address;
        const char *writtenBack;
    };
    const Case cases[] = {
        {"198.18.1.2", 0xC6120102, "198.18.1.2"},
        {"0.0.0.0", 0, "0.0.0.0"},
        {"255.255.255.255", 0xFFFFFFFF, "255.255.255.255"},
        {"010.000.000.001", 0x0A000001, "10.0.0.1"}, // decimal, not octal
        {"0001.2.3.4", 0x01020304, "1.2.3.4"},       // as many digits as the boxes take
        {"0000000001.2.3.4", std::nullopt, nullptr}, // longer than a box takes
        {"198.18.1.256", std::nullopt, nullptr},
        {"198.18.1", std::nullopt, nullptr},
        {"198.18.1.2.3", std::nullopt, nullptr},
        {"198.18..2", std::nullopt, nullptr},
        {".198.18.1", std::nullopt, nullptr},
        {"198.18.1.2 ", std::nullopt, nullptr},
        {" 198.18.1.2", std::nullopt, nullptr},
        {"+1.0.0.1", std::nullopt, nullptr},
        {"-1.0.0.1", std::nullopt, nullptr},
        {"$A.0.0.1", std::nullopt, nullptr},
        {"0x7f.0.0.1", std::nullopt, nullptr},
        {"a.b.c.d", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto address = addressFromDotted(c.text);
        EXPECT_EQ(address, c.address);
        if (address && c.writtenBack) {
            EXPECT_EQ(dottedAddress(*address), c.writtenBack);
        }
    }
}

TEST(RangeWalker, VisitsOctetFourFastestAndSkipsWhatLiesOutsideTheBox)
{
    const auto range = parseAddressRange("10.0.0.5", "10.0.1.9");
    ASSERT_TRUE(range);
    const std::vector<std::string> expected = {
        "10.0.0.5", "10.0.0.6", "10.0.0.7", "10.0.0.8", "10.0.0.9",
        "10.0.1.5", "10.0.1.6", "10.0.1.7", "10.0.1.8", "10.0.1.9",
    };
    EXPECT_EQ(walk(*range), expected);
    EXPECT_EQ(addressCount(*range), 10u);
}

TEST(RangeWalker, WalksEveryOctetInItsOwnInterval)
{
    const auto walked = walk(rangeOf({1, 2, 3, 4}, {2, 3, 3, 5}));
    const std::vector<std::string> expected = {
        "1.2.3.4", "1.2.3.5", "1.3.3.4", "1.3.3.5", "2.2.3.4", "2.2.3.5", "2.3.3.4", "2.3.3.5",
    };
    EXPECT_EQ(walked, expected);
}

TEST(RangeWalker, WritesOctetsAsPlainDecimalWhateverWasTyped)
{
    EXPECT_EQ(walk(*parseAddressRange("010.000.000.001", "010.000.000.001")),
              std::vector<std::string>{"10.0.0.1"});
    EXPECT_EQ(walk(*parseAddressRange("-1.0.0.1", "-1.0.0.1")),
              std::vector<std::string>{"-1.0.0.1"});
    const auto aboveByte = walk(*parseAddressRange("1.1.1.1", "1.1.1.300"));
    ASSERT_EQ(aboveByte.size(), 300u);
    EXPECT_EQ(aboveByte.front(), "1.1.1.1");
    EXPECT_EQ(aboveByte.back(), "1.1.1.300");
}

TEST(RangeWalker, ReachesTheEdgesOfThe32BitOctetsWithoutOverflow)
{
    const auto walked = walk(rangeOf({0, 0, 0, INT32_MAX - 1}, {0, 0, 0, INT32_MAX}));
    EXPECT_EQ(walked, (std::vector<std::string>{"0.0.0.2147483646", "0.0.0.2147483647"}));
    const auto low = walk(rangeOf({0, 0, 0, INT32_MIN}, {0, 0, 0, INT32_MIN + 1}));
    EXPECT_EQ(low, (std::vector<std::string>{"0.0.0.-2147483648", "0.0.0.-2147483647"}));
}

TEST(AddressCount, CountsLargeRangesExactlyAndSaysWhenTheyOverflow)
{
    EXPECT_EQ(addressCount(rangeOf({0, 0, 0, 0}, {255, 255, 255, 255})), 4294967296ull);
    EXPECT_EQ(addressCount(rangeOf({0, 0, 0, INT32_MIN}, {0, 0, 0, INT32_MAX})), 4294967296ull);
    EXPECT_EQ(addressCount(rangeOf({0, 0, INT32_MIN, INT32_MIN}, {0, 0, INT32_MAX, INT32_MAX})),
              std::nullopt); // 2^64 does not fit
    EXPECT_EQ(addressCount(rangeOf({1, 1, 1, 1}, {1, 1, 1, 1})), 1u);
}

// A walk that takes over after some addresses goes on exactly where a whole walk would.
TEST(RangeWalker, StartsAfterTheAddressesAlreadyWalked)
{
    for (const AddressRange &range :
         {rangeOf({1, 2, 3, 4}, {2, 3, 3, 5}), *parseAddressRange("10.0.0.5", "10.0.1.9"),
          rangeOf({0, 0, 0, INT32_MAX - 1}, {0, 0, 0, INT32_MAX})}) {
        const std::vector<std::string> whole = walk(range);
        for (std::size_t skip = 0; skip <= whole.size() + 1; ++skip) {
            std::vector<std::string> rest;
            RangeWalker walker(range, skip);
            Octets address;
            while (walker.next(address))
                rest.push_back(dottedText(address));
            const auto from =
                whole.begin() + static_cast<std::ptrdiff_t>(std::min(skip, whole.size()));
            EXPECT_EQ(rest, std::vector<std::string>(from, whole.end()))
                << dottedText(range.firstOctets) << " after " << skip;
        }
    }
}

TEST(DottedAddress, WritesAndReadsAnAddressHeldAsOneNumber)
{
    constexpr std::uint32_t Address = 0xC6120102; // 198.18.1.2
    EXPECT_EQ(dottedAddress(Address), "198.18.1.2");
    EXPECT_EQ(addressFromDotted("198.18.1.2"), Address);
    for (const char *text : {"", "198.18.1", "198.18.1.256", "a.b.c.d", "198.18.1.2 "})
        EXPECT_FALSE(addressFromDotted(text)) << text;
}

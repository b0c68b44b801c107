#include "core/lookup/mac_text.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MacText, WritesSixUpperCaseHexPairsAndRefusesZeroVendorBytes)
{
    struct Case
    {
        std::vector<std::uint8_t> reported;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, "00-1A-2B-3C-4D-5E"},
        {{0x02, 0x0a, 0xb0, 0xff, 0x01, 0x00}, "02-0A-B0-FF-01-00"},
        {{0x00, 0x00, 0x00, 0x01, 0x00, 0x00}, "00-00-00-01-00-00"},
        {{0x00, 0x00, 0x00, 0x00, 0x12, 0x34}, std::nullopt}, // first four bytes zero
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, std::nullopt}, // loopback
        {{}, std::nullopt},                                   // nothing reported
        // Longer reports (8 bytes, a 20-byte InfiniBand address) give their first six.
        {{0x02, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0x99, 0x88}, "02-1A-2B-3C-4D-5E"},
        {std::vector<std::uint8_t>(20, 0xa5), "A5-A5-A5-A5-A5-A5"},
        // Shorter reports show the missing bytes as 00, never whatever memory held.
        {{0x02, 0x1a, 0x2b}, "02-1A-2B-00-00-00"},
        {{0x00, 0x00}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reported));
        EXPECT_EQ(macText(c.reported), c.expected);
        // The text gives back the card it was written from.
        if (c.expected) {
            const std::optional<CardAddress> card = cardOfMacText(*c.expected);
            ASSERT_TRUE(card);
            EXPECT_EQ(macText(*card), c.expected);
        }
    }
}

// Only a MAC cell that names a card gives one; the cell's other texts name none.
TEST(MacText, OnlyAMacTextNamesACard)
{
    EXPECT_EQ(cardOfMacText("02-1A-00-00-05-7A"),
              (CardAddress{0x02, 0x1a, 0x00, 0x00, 0x05, 0x7a}));
    for (const char *text : {"Unknown", "n/a", "", "02:1A:00:00:05:7A", "02-1a-00-00-05-7a",
                             "02-1A-00-00-05", "02-1A-00-00-05-7A-00"})
        EXPECT_EQ(cardOfMacText(text), std::nullopt) << text;
}

#include "core/status/range_texts.h"

#include <gtest/gtest.h>

TEST(RangePreview, SaysWhatTheBoxesWouldSweepOrWhichOctetEndsBelowItsStart)
{
    struct Case
    {
        const char *start;
        const char *end;
        const char *said;
    };
    const Case cases[] = {
        {"198.18.0.1", "198.18.1.9", "18 addresses: 198.18.0\u20131.1\u20139"},
        {"198.18.0.1", "198.18.0.1", "1 address: 198.18.0.1"},
        {"198.18.0.1", "198.18.255.254", "65,024 addresses: 198.18.0\u2013255.1\u2013254"},
        {"0.0.0.0", "255.255.255.255",
         "4,294,967,296 addresses: 0\u2013255.0\u2013255.0\u2013255.0\u2013255"},
        {"198.18.0.250", "198.18.1.5", "Not a range: octet 4 ends at 5, below its start 250"},
        {"198.19.0.1", "198.18.0.1", "Not a range: octet 2 ends at 18, below its start 19"},
        {"198.18.0.1", "198.18.0", ""},
        {"", "", ""},
        {"198.18.0.1", "198.18.0.1 ", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rangePreviewText(c.start, c.end), c.said) << c.start << " to " << c.end;
}

TEST(BroadcastNotes, NameTheBroadcastAddressesTheRangeHolds)
{
    const AddressRange range{{198, 18, 0, 1}, {198, 18, 1, 255}};
    EXPECT_EQ(broadcastNotes(range, {{198, 18, 0, 255}, {198, 19, 0, 255}, {198, 18, 1, 255}}),
              "198.18.0.255 is this network's broadcast address\n"
              "198.18.1.255 is this network's broadcast address");
    EXPECT_EQ(broadcastNotes(range, {{198, 18, 2, 255}}), "");
}

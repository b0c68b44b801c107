#include "core/status/status_parts.h"

#include <gtest/gtest.h>

#include <string>

// A narrow place loses whole parts, least useful first and of equals the rightmost, never the
// parts that always stay.
TEST(StatusParts, DropsWholePartsLeastUsefulFirst)
{
    const std::vector<StatusPart> parts{{"130 of 254", StatusPart::Fourth},
                                        {"51 %", StatusPart::First},
                                        {"2 up", StatusPart::Second},
                                        {"about 25 s left", StatusPart::Always},
                                        {"hint", StatusPart::Second}};
    const auto atMost = [](std::size_t characters) {
        return [characters](const std::string &text) { return text.size() <= characters; };
    };
    const std::string whole = StatusLine{parts, {}}.whole();
    EXPECT_EQ(whole, "130 of 254 \u00b7 51 % \u00b7 2 up \u00b7 about 25 s left \u00b7 hint");
    EXPECT_EQ(fittedText(parts, atMost(whole.size())), whole);
    EXPECT_EQ(fittedText(parts, atMost(whole.size() - 1)),
              "130 of 254 \u00b7 2 up \u00b7 about 25 s left \u00b7 hint");
    EXPECT_EQ(fittedText(parts, atMost(44)), "130 of 254 \u00b7 2 up \u00b7 about 25 s left");
    EXPECT_EQ(fittedText(parts, atMost(36)), "130 of 254 \u00b7 about 25 s left");
    EXPECT_EQ(fittedText(parts, atMost(20)), "about 25 s left");
    EXPECT_EQ(fittedText(parts, atMost(3)), "about 25 s left");
}

TEST(StatusParts, TheTooltipHasTheWholeLineOrItsDetails)
{
    StatusLine line{{{"3 addresses in 0.1 s"}, {"3 errors: Network is unreachable"}}, {}};
    EXPECT_EQ(line.tooltip(), "3 addresses in 0.1 s \u00b7 3 errors: Network is unreachable");
    line.details =
        "ICMP: Error: Cannot send an echo request to 198.18.9.1: Network is unreachable.";
    EXPECT_EQ(line.tooltip(), line.details);
}

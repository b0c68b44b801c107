#include "core/status/sweep_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const AddressRange Segment{{198, 18, 0, 1}, {198, 18, 0, 254}};
const AddressRange Other{{198, 18, 1, 1}, {198, 18, 1, 254}};

std::vector<std::string> hosts(int first, int last)
{
    std::vector<std::string> list;
    for (int i = first; i <= last; ++i)
        list.push_back("198.18.0." + std::to_string(i));
    return list;
}

} // namespace

TEST(SweepChanges, ComparesWithTheLastWholeSweepOfTheSameRange)
{
    SweepHistory history;
    EXPECT_FALSE(history.record(Segment, {"198.18.0.1", "198.18.0.2", "198.18.0.3"}, "14:05"));
    // Another range in between compares with nothing and leaves the segment's sweep alone.
    EXPECT_FALSE(history.record(Other, {"198.18.1.1"}, "14:06"));

    const auto changes =
        history.record(Segment, {"198.18.0.1", "198.18.0.3", "198.18.0.7", "198.18.0.5"}, "14:10");
    ASSERT_TRUE(changes);
    EXPECT_EQ(changes->added, (std::vector<std::string>{"198.18.0.7", "198.18.0.5"}));
    EXPECT_EQ(changes->gone, (std::vector<std::string>{"198.18.0.2"}));
    EXPECT_EQ(changes->part().text, "2 new, 1 gone since 14:05");
    EXPECT_EQ(changes->details(), "New since 14:05:\n  198.18.0.7\n  198.18.0.5\n"
                                  "Gone since 14:05:\n  198.18.0.2");

    // The next sweep compares with the one just made.
    const auto same =
        history.record(Segment, {"198.18.0.1", "198.18.0.3", "198.18.0.7", "198.18.0.5"}, "14:20");
    ASSERT_TRUE(same);
    EXPECT_EQ(same->part().text, "0 new, 0 gone since 14:10");
    EXPECT_EQ(same->details(), "");
}

TEST(SweepChanges, ListsTwentyOfEachAndCountsTheRest)
{
    SweepHistory history;
    history.record(Segment, hosts(1, 30), "09:00");
    const auto changes = history.record(Segment, hosts(31, 75), "09:30");
    ASSERT_TRUE(changes);
    EXPECT_EQ(changes->part().text, "45 new, 30 gone since 09:00");
    const std::string details = changes->details();
    EXPECT_NE(details.find("  198.18.0.50\n  and 25 more\nGone since 09:00:\n  198.18.0.1\n"),
              std::string::npos)
        << details;
    EXPECT_TRUE(details.ends_with("  198.18.0.20\n  and 10 more")) << details;
    EXPECT_EQ(details.find("198.18.0.51"), std::string::npos);
}

TEST(SweepChanges, KeepsTheLastFewRanges)
{
    SweepHistory history;
    history.record(Segment, hosts(1, 1), "09:00");
    for (int i = 0; i < static_cast<int>(SweepHistory::RangesKept); ++i)
        history.record(AddressRange{{198, 19, i, 1}, {198, 19, i, 9}}, std::vector<std::string>{},
                       "09:01");
    EXPECT_FALSE(history.record(Segment, hosts(1, 1), "09:02"));
}

// Where the cards are known, a card at another address than last time has moved and is neither
// new nor gone; an address answered by another card says so; without cards, or with a card at
// more than one address, only addresses count.
TEST(SweepChanges, FollowsCardsWhereTheyAreKnown)
{
    struct Case
    {
        const char *what;
        std::vector<SweptHost> before;
        std::vector<SweptHost> after;
        std::string part;
        std::string details;
    };
    const std::string a = "02-1A-00-00-00-0A";
    const std::string b = "02-1A-00-00-00-0B";
    const Case cases[] = {
        {"a card moved",
         {{"198.18.0.1", a}, {"198.18.0.2", b}},
         {{"198.18.0.2", b}, {"198.18.0.9", a}},
         "0 new, 0 gone, 1 moved since 14:05",
         "Moved since 14:05:\n  198.18.0.1 \u2192 198.18.0.9 (" + a + ")"},
        {"another card at an address",
         {{"198.18.0.1", a}},
         {{"198.18.0.1", b}},
         "0 new, 0 gone, 1 other card since 14:05",
         "Another card since 14:05:\n  198.18.0.1: " + a + " \u2192 " + b},
        {"two cards swapped their addresses",
         {{"198.18.0.1", a}, {"198.18.0.2", b}},
         {{"198.18.0.1", b}, {"198.18.0.2", a}},
         "0 new, 0 gone, 2 moved since 14:05",
         "Moved since 14:05:\n  198.18.0.2 \u2192 198.18.0.1 (" + b +
             ")\n  198.18.0.1 \u2192 "
             "198.18.0.2 (" +
             a + ")"},
        {"cards not known",
         {{"198.18.0.1", ""}},
         {{"198.18.0.9", ""}},
         "1 new, 1 gone since 14:05",
         "New since 14:05:\n  198.18.0.9\nGone since 14:05:\n  198.18.0.1"},
        {"one card for many addresses is not followed",
         {{"198.18.0.1", a}, {"198.18.0.2", a}},
         {{"198.18.0.1", a}, {"198.18.0.3", a}},
         "1 new, 1 gone since 14:05",
         "New since 14:05:\n  198.18.0.3\nGone since 14:05:\n  198.18.0.2"},
        {"a card that stayed and answers at another address too",
         {{"198.18.0.1", a}},
         {{"198.18.0.1", a}, {"198.18.0.2", a}},
         "1 new, 0 gone since 14:05",
         "New since 14:05:\n  198.18.0.2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SweepHistory history;
        EXPECT_FALSE(history.record(Segment, c.before, "14:05"));
        const auto changes = history.record(Segment, c.after, "14:10");
        ASSERT_TRUE(changes);
        EXPECT_EQ(changes->part().text, c.part);
        EXPECT_EQ(changes->details(), c.details);
    }
}

// A sweep opened from a file: the next whole sweep of a range that overlaps it is compared
// with its hosts in that range, whatever range it was made of; a range apart from it is not.
TEST(SweepChanges, TheNextOverlappingSweepComparesWithAnEarlierOne)
{
    SweepHistory history;
    history.compareNextWith({{"198.18.0.2", "02-1A-00-00-00-02"},
                             {"198.18.0.77", "02-1A-00-00-00-77"},
                             {"198.18.0.5", "02-1A-00-00-00-05"},
                             {"198.18.0.9", ""},
                             {"198.18.1.1", ""}},
                            "2026-12-18 14:05");
    EXPECT_FALSE(history.record(AddressRange{{198, 18, 2, 1}, {198, 18, 2, 9}},
                                std::vector<std::string>{"198.18.2.1"}, "14:06"));

    const auto changes = history.record(AddressRange{{198, 18, 0, 1}, {198, 18, 0, 100}},
                                        std::vector<SweptHost>{{"198.18.0.2", "02-1A-00-00-00-02"},
                                                               {"198.18.0.78", "02-1A-00-00-00-77"},
                                                               {"198.18.0.5", "02-1A-00-00-00-06"},
                                                               {"198.18.0.30", ""}},
                                        "14:10");
    ASSERT_TRUE(changes);
    EXPECT_EQ(changes->added, std::vector<std::string>{"198.18.0.30"});
    EXPECT_EQ(changes->gone, std::vector<std::string>{"198.18.0.9"}); // not 198.18.1.1
    ASSERT_EQ(changes->moved.size(), 1U);
    EXPECT_EQ(changes->moved[0].from, "198.18.0.77");
    EXPECT_EQ(changes->moved[0].to, "198.18.0.78");
    ASSERT_EQ(changes->otherCard.size(), 1U);
    EXPECT_EQ(changes->otherCard[0].address, "198.18.0.5");
    EXPECT_EQ(changes->part().text, "1 new, 1 gone, 1 moved, 1 other card since 2026-12-18 14:05");

    // Only the next one: after it, sweeps compare with each other again.
    const auto again = history.record(AddressRange{{198, 18, 0, 1}, {198, 18, 0, 100}},
                                      std::vector<std::string>{"198.18.0.2"}, "14:11");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->since, "14:10");
}

// A sweep that could not ask by ARP (without the means to) did not look for the hosts that
// answer only ARP: those of the sweep before are not gone, and when a later sweep asks again,
// the ones still there are not new, the ones missing then are gone.
TEST(SweepChanges, ComparesNoHostThatASweepDidNotLookFor)
{
    const SweptHost echo1{"198.18.0.1", "02-1A-00-00-00-01"};
    const SweptHost arpOnly3{"198.18.0.3", "02-1A-00-00-00-03", true};
    const SweptHost echo5{"198.18.0.5", "02-1A-00-00-00-05"};
    struct Case
    {
        const char *name;
        bool secondAsked;
        std::vector<SweptHost> second;
        std::vector<std::string> goneInSecond;
        std::vector<SweptHost> third;
        std::vector<std::string> newInThird;
        std::vector<std::string> goneInThird;
    };
    const std::vector<Case> cases{
        {"asked: the host answering only ARP is gone, then new",
         true,
         {echo1, echo5},
         {"198.18.0.3"},
         {echo1, arpOnly3, echo5},
         {"198.18.0.3"},
         {}},
        {"not asked: the host answering only ARP is neither gone nor new",
         false,
         {echo1, echo5},
         {},
         {echo1, arpOnly3, echo5},
         {},
         {}},
        {"not asked: a host that answered the echo is still gone",
         false,
         {echo1},
         {"198.18.0.5"},
         {echo1, arpOnly3},
         {},
         {}},
        {"not asked, then asked: missing then, it is gone then",
         false,
         {echo1, echo5},
         {},
         {echo1, echo5},
         {},
         {"198.18.0.3"}},
        {"not asked: one that answers the echo now is neither gone nor new",
         false,
         {echo1, {"198.18.0.3", "02-1A-00-00-00-03"}, echo5},
         {},
         {echo1, arpOnly3, echo5},
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SweepHistory history;
        EXPECT_FALSE(history.record(Segment, {echo1, arpOnly3, echo5}, "14:05"));
        const auto second = history.record(Segment, c.second, "14:10", c.secondAsked);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->gone, c.goneInSecond);
        EXPECT_TRUE(second->added.empty());
        EXPECT_TRUE(second->moved.empty());
        const auto third = history.record(Segment, c.third, "14:15");
        ASSERT_TRUE(third);
        EXPECT_EQ(third->added, c.newInThird);
        EXPECT_EQ(third->gone, c.goneInThird);
        EXPECT_TRUE(third->moved.empty());
    }
}

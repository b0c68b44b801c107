#include "core/parallel/drop_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace {

using Clock = DropWatch::Clock;
using std::chrono::milliseconds;
using Count = std::optional<std::uint64_t>;

const Clock::time_point Start{};
constexpr milliseconds LookEvery{25};

// Drop counts that the test sets by hand, as the kernel would tell them: the queue's drops
// alone, or every count.
struct FakeCounts
{
    std::map<int, Count> now;
    std::map<int, std::optional<OutgoingDrops>> full;
    DropWatch::Reader reader()
    {
        return [this](int interfaceIndex) -> std::optional<OutgoingDrops> {
            if (full.contains(interfaceIndex))
                return full[interfaceIndex];
            const Count count = now[interfaceIndex];
            if (!count)
                return std::nullopt;
            return OutgoingDrops{.queueDropped = *count};
        };
    }
};

std::vector<int> interfacesOf(const std::vector<DropWatch::Rise> &rises)
{
    std::vector<int> interfaces;
    for (const DropWatch::Rise &rise : rises)
        interfaces.push_back(rise.interfaceIndex);
    return interfaces;
}

} // namespace

// One interface, looked at once a look is due: each look tells whether its count rose since
// the look before. A count that cannot be read, or that went down because the queue was
// replaced, is no drop: the next count that can be read counts again from where it is.
TEST(DropWatch, TellsOfACountThatRoseSinceTheLastLook)
{
    struct Case
    {
        const char *name;
        Count watchedFrom;
        std::vector<Count> looks;
        std::vector<bool> rose;
    };
    const Case cases[] = {
        {"steady", 7, {7, 7}, {false, false}},
        {"rises, then steady", 7, {9, 9, 12}, {true, false, true}},
        {"unreadable at first", std::nullopt, {4, 5}, {false, true}},
        {"unreadable for a while", 4, {std::nullopt, 6, 6}, {false, false, false}},
        {"queue replaced", 40, {0, 0, 3}, {false, false, true}},
    };
    for (const Case &sweep : cases) {
        SCOPED_TRACE(sweep.name);
        FakeCounts counts;
        counts.now[3] = sweep.watchedFrom;
        DropWatch watch(LookEvery, counts.reader());
        watch.watch(3);
        for (std::size_t look = 0; look < sweep.looks.size(); ++look) {
            counts.now[3] = sweep.looks[look];
            const std::vector<int> rose =
                interfacesOf(watch.look(Start + LookEvery * static_cast<int>(look)));
            EXPECT_EQ(rose, sweep.rose[look] ? std::vector<int>{3} : std::vector<int>{})
                << "look " << look;
        }
    }
}

// Between two due looks nothing is read, and a rise waits for the next due look; of two
// interfaces only the one whose count rose is told, and watching one again changes nothing.
TEST(DropWatch, LooksWhenDueAndTellsOnlyTheInterfaceThatDropped)
{
    FakeCounts counts;
    counts.now = {{2, 10}, {5, 0}};
    DropWatch watch(LookEvery, counts.reader());
    EXPECT_TRUE(watch.look(Start).empty()); // nothing watched yet
    watch.watch(2);
    watch.watch(5);
    EXPECT_TRUE(watch.look(Start).empty());
    counts.now[5] = 1;
    watch.watch(5);
    EXPECT_TRUE(watch.look(Start + milliseconds(10)).empty());
    EXPECT_EQ(interfacesOf(watch.look(Start + LookEvery)), std::vector<int>{5});
    counts.now[2] = 11;
    counts.now[5] = 2;
    EXPECT_EQ(interfacesOf(watch.look(Start + 2 * LookEvery)), (std::vector<int>{2, 5}));
}

// A rise of the drops tells whether the queue was full, so that the sweep slows down only
// where sending slower lets it drain: it held packets when looked at, the card gave some back
// or the queue held them over its rate since the look before, or the driver dropped. A queue
// that drops while empty and holding nothing back drops at random.
TEST(DropWatch, TellsADropFromAFullQueueFromOneAtRandom)
{
    const OutgoingDrops before{
        .queueDropped = 10, .driverDropped = 2, .waiting = 0, .heldBack = 30};
    struct Case
    {
        const char *name;
        OutgoingDrops after;
        bool queueFull;
    };
    const Case cases[] = {
        {"dropped while empty", {.queueDropped = 14, .driverDropped = 2, .heldBack = 30}, false},
        {"held packets",
         {.queueDropped = 14, .driverDropped = 2, .waiting = 3, .heldBack = 30},
         true},
        {"held some back", {.queueDropped = 14, .driverDropped = 2, .heldBack = 31}, true},
        {"the driver dropped", {.queueDropped = 10, .driverDropped = 3, .heldBack = 30}, true},
        {"the queue was replaced, then dropped while empty",
         {.queueDropped = 14, .heldBack = 0},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeCounts counts;
        counts.full[4] = before;
        DropWatch watch(LookEvery, counts.reader());
        watch.watch(4);
        counts.full[4] = c.after;
        EXPECT_EQ(watch.look(Start), (std::vector<DropWatch::Rise>{{4, c.queueFull}}));
    }
}

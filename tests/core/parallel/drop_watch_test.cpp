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

// Drop counts that the test sets by hand, as the kernel would tell them.
struct FakeCounts
{
    std::map<int, Count> now;
    DropWatch::Reader reader()
    {
        return [this](int interfaceIndex) { return now[interfaceIndex]; };
    }
};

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
            const std::vector<int> rose = watch.look(Start + LookEvery * static_cast<int>(look));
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
    EXPECT_EQ(watch.look(Start + LookEvery), std::vector<int>{5});
    counts.now[2] = 11;
    counts.now[5] = 2;
    EXPECT_EQ(watch.look(Start + 2 * LookEvery), (std::vector<int>{2, 5}));
}

#include "core/parallel/expected_pace.h"
#include "core/parallel/sweep_tuning.h"
#include "tests/lab/lab_hosts.h"

#include <gtest/gtest.h>

// The pace a one-at-a-time sweep promises for the parallel sweep is the pace of the path the
// parallel sweep would take: asked by ARP on the lab's Ethernet segment (the lab runs with
// CAP_NET_RAW), echoed at the echo rate beyond the router.
TEST(ExpectedParallelPace, IsThePaceOfThePathTheAddressesWouldTake)
{
    if (!lab::present())
        GTEST_SKIP() << "needs the network lab";
    const struct
    {
        const char *first;
        const char *last;
        double pace;
    } cases[] = {
        {lab::WideFirst, lab::WideLast,
         sweep_tuning::ArpRequestsPerSecond / sweep_tuning::ArpRequestsWithoutLoss},
        {"198.18.1.1", "198.18.1.200", sweep_tuning::EchoesPerSecond},
    };
    for (const auto &c : cases) {
        const std::optional<AddressRange> range = parseAddressRange(c.first, c.last);
        ASSERT_TRUE(range) << c.first;
        EXPECT_DOUBLE_EQ(expectedParallelPace(*range), c.pace) << c.first << " to " << c.last;
    }
}

#include "core/sweep/sweep_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

TEST(SweepThreads, SaysSoWhenAWorkerCannotBeStarted)
{
    SweepThreads threads([](std::function<void()>) { return std::thread(); });
    bool ran = false;
    EXPECT_FALSE(threads.start([&] { ran = true; }));
    threads.joinAll();
    EXPECT_FALSE(ran);
}

TEST(SweepThreads, ANewWorkerStartsOnlyAfterThePreviousOneHasReturned)
{
    SweepThreads threads;
    std::atomic<int> finished{0};
    std::vector<int> order;
    std::mutex orderMutex;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(threads.start([&, i] {
            {
                std::lock_guard lock(orderMutex);
                order.push_back(i);
            }
            ++finished;
        }));
    }
    threads.joinAll();
    EXPECT_EQ(finished, 5);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

#include "core/sweep/handover_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> linesOf(const std::vector<handover::Change> &changes)
{
    std::vector<std::string> lines;
    for (const handover::Change &change : changes)
        lines.push_back(std::get<handover::LogLine>(change).text);
    return lines;
}

} // namespace

// A queue that holds pushes at three, as the probe's does while its window does not read: the
// worker pauses with three waiting, goes on as they are taken, and every change arrives once
// and in order. Released, pushes no longer wait.
TEST(HandOverQueue, HeldPushesWaitForTheTakerAndNoneIsLost)
{
    HandOverQueue queue;
    queue.holdPushesAt(3);
    std::atomic<int> pushed{0};
    std::thread worker([&] {
        for (int i = 0; i < 10; ++i) {
            queue.push(handover::LogLine{std::to_string(i)});
            ++pushed;
        }
    });
    while (pushed.load() < 3)
        std::this_thread::yield();
    // Room for a worker that would not wait to go on.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pushed.load(), 3);

    std::vector<std::string> taken;
    while (taken.size() < 10) {
        for (const std::string &line : linesOf(queue.takeAll()))
            taken.push_back(line);
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(taken, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));

    queue.releaseHeldPushes();
    for (int i = 0; i < 10; ++i)
        queue.push(handover::LogLine{"more"});
    EXPECT_EQ(queue.takeAll().size(), 10u);
}

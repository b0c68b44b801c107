#pragma once

#include "core/sweep/sweep_threads.h"

#include <functional>
#include <thread>
#include <vector>

// The threads of a session or a window under test: held instead of run, so that nothing is
// sent and a window stays sweeping until "Stop". A test counts them, runs one itself when it
// likes, or lets the start of a thread fail as the real starter does: with a thread that is
// not joinable.
struct HeldThreads
{
    int starts = 0;
    std::vector<std::function<void()>> workers;
    bool failToStart = false;

    SweepThreads::Starter starter()
    {
        return [this](std::function<void()> worker) {
            ++starts;
            if (failToStart)
                return std::thread();
            workers.push_back(std::move(worker));
            return std::thread([] {});
        };
    }
};

#include "core/sweep/sweep_threads.h"

#include <system_error>

SweepThreads::SweepThreads(Starter starter) : starter_(std::move(starter)) {}

SweepThreads::~SweepThreads()
{
    joinAll();
}

bool SweepThreads::start(std::function<void()> work)
{
    std::shared_ptr<std::thread> previous = last_;
    std::thread thread = starter_([previous, work = std::move(work)] {
        if (previous && previous->joinable())
            previous->join();
        work();
    });
    if (!thread.joinable())
        return false;
    last_ = std::make_shared<std::thread>(std::move(thread));
    return true;
}

void SweepThreads::joinAll()
{
    if (last_ && last_->joinable())
        last_->join();
}

std::thread SweepThreads::defaultStarter(std::function<void()> task)
{
    try {
        return std::thread(std::move(task));
    } catch (const std::system_error &) {
        return std::thread();
    }
}

#pragma once

#include "core/sweep/handover_queue.h"
#include "core/sweep/running_flag.h"
#include "core/sweep/sweep_progress.h"

#include <cstdint>
#include <string>

// A sweep worker's start and end, the same for either engine. The progress, if any, learns
// that the worker began and, whichever way it returns, that it finished; then the worker
// lowers the flag and hands over SweepEnded, if the sweep is still its own. A worker that
// hands the rest of its range to another engine leaves all of that to the engine.
class WorkerSpan
{
public:
    WorkerSpan(RunningFlag &running, std::uint64_t token, HandOverQueue &queue,
               SweepProgress *progress);
    ~WorkerSpan();
    WorkerSpan(const WorkerSpan &) = delete;
    WorkerSpan &operator=(const WorkerSpan &) = delete;

    // The engine that sweeps the rest counts on into the same progress and ends the sweep.
    void handedOver() { handedOver_ = true; }

    // No echo can be sent at all (no socket, or it broke): the log and the progress get the
    // reason once, and the worker ends as if stopped.
    void cannotSend(const std::string &line);

private:
    RunningFlag &running_;
    std::uint64_t token_;
    HandOverQueue &queue_;
    SweepProgress *progress_;
    bool handedOver_ = false;
};

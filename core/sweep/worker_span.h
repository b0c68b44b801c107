#pragma once

#include "core/probe/icmp_types.h"
#include "core/sweep/handover_queue.h"
#include "core/sweep/running_flag.h"
#include "core/sweep/sweep_progress.h"

#include <cstdint>
#include <optional>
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

    // No echo can be sent at all: no socket opened (how: CouldNotSend, with why, where the
    // socket said) or it broke on the way (SocketBroke). The log and the progress get the
    // reason once, and the sweep ends so.
    void cannotSend(const std::string &line, handover::SweepEnd how,
                    std::optional<NoSocketReason> noSocket = std::nullopt);
    // The sweep ends so, though it did not go through its range.
    void endsAs(handover::SweepEnd how) { how_ = how; }

private:
    RunningFlag &running_;
    std::uint64_t token_;
    HandOverQueue &queue_;
    SweepProgress *progress_;
    bool handedOver_ = false;
    handover::SweepEnd how_ = handover::SweepEnd::WentThrough;
};

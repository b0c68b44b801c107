#pragma once

#include "core/probe_link/probe_messages.h"
#include "core/sweep/handover_queue.h"
#include "core/sweep/running_flag.h"
#include "core/sweep/sweep_progress.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

// One job done by the probe program, seen from the window's side: what the probe hands over
// goes into the window's queue and progress as if a worker of this process had handed it
// over, so the log, the table, the status line and Stop behave the same either way.
struct ProbeRun
{
    std::string program;
    probe_link::Job job;
    RunningFlag &running;
    std::uint64_t token = 0; // a sweep's token in running; Stop is sent once it is lowered
    HandOverQueue &queue;
    SweepProgress *progress = nullptr;
    // A sequential sweep only: raised to hand the rest of the range to the parallel engine.
    const std::atomic<bool> *switchToParallel = nullptr;
    // "Ping Host" only: called once at the end, with the error that ended it, if any.
    std::function<void(std::exception_ptr failure)> pingEnded;
};

// Starts the probe, gives it the job and hands over what it says until it is done. A probe
// that cannot start, dies or says what no probe says ends the job with one error line, and
// a sweep then ends as one whose echoes cannot be sent.
void runInProbe(ProbeRun run);

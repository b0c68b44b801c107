#pragma once

#include "core/lookup/lookup_options.h"
#include "core/parallel/sweep_tuning.h"
#include "core/probe/icmp_types.h"
#include "core/range/address_range.h"
#include "core/sweep/handover_queue.h"
#include "core/sweep/reply_handling.h"
#include "core/sweep/running_flag.h"
#include "core/sweep/sweep_progress.h"
#include "core/sweep/sweep_threads.h"

#include <cstdint>
#include <optional>

// What one parallel sweep works on. The range is the worker's own copy; the flag, the queue
// and the options belong to the sweep session, which outlives every worker.
struct ParallelSweepJob
{
    AddressRange range;
    std::uint64_t token; // the sweep's token in running
    RunningFlag &running;
    HandOverQueue &queue;
    const LookupOptions &options;
    int timeoutMs = 1000;              // each echo's own time-out, from its own send
    SweepProgress *progress = nullptr; // where the worker counts its addresses, if anywhere
    // The addresses at the range's start that an engine before this one has swept.
    std::uint64_t firstIndex = 0;
    NeighbourLookups lookups = NeighbourLookups::system();
    SocketKind socketKind = SocketKind::Automatic;
    double echoesPerSecond = sweep_tuning::EchoesPerSecond;
    SweepThreads::Starter startThread = SweepThreads::defaultStarter; // for the name lookups
    // The pace of the ARP requests on a local link that the sweep asks itself, when slower
    // than the tuning's figure for the link's kind; never faster than that figure.
    std::optional<double> arpRequestsPerSecond = std::nullopt;
};

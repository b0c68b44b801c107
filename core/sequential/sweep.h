#pragma once

#include "core/lookup/lookup_options.h"
#include "core/probe/icmp_client.h"
#include "core/range/address_range.h"
#include "core/sweep/handover_queue.h"
#include "core/sweep/reply_handling.h"
#include "core/sweep/running_flag.h"
#include "core/sweep/sweep_progress.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

// What one sweep worker works on. The range is the worker's own copy; everything else
// belongs to the sweep session, which outlives every worker.
struct SweepJob
{
    AddressRange range;
    std::uint64_t token; // the sweep's token in running
    RunningFlag &running;
    IcmpClient &client; // bound to its ReplyHandler
    HandOverQueue &queue;
    SweepProgress *progress = nullptr; // where the worker counts its addresses, if anywhere
    // Where the worker learns whether to list hosts that answer only ARP, and how it finds
    // them; without options it looks for none.
    const LookupOptions *options = nullptr;
    NeighbourLookups lookups = NeighbourLookups::system();
    // The addresses at the range's start that an engine before this one has swept.
    std::uint64_t firstIndex = 0;
    // Raised to hand the rest of the range to another engine: the worker returns before its
    // next address, leaving the flag, the progress and the sweep's end to that engine, and
    // gives in handedOverAt how many addresses of the range had been swept by then.
    const std::atomic<bool> *handOver = nullptr;
    std::optional<std::uint64_t> *handedOverAt = nullptr;
    // The least time from one echo's send to the next one's, whatever the time-out: a
    // time-out of 0, or a host that answers at once, then sends no faster than this. None
    // when zero.
    std::chrono::nanoseconds leastSpacing{0};
};

// The worker: one echo per address of the range, in range order, checking before each
// address that its sweep is still the one running. An echo that fails is logged and the
// sweep goes on, unless no ICMP socket can be opened at all: that is logged once and the
// sweep ends there. An on-link address whose echo found no answer but whose host answered the
// kernel's ARP request meanwhile gets a line, and a row when the options say so. At its end
// it lowers the flag and hands over SweepEnded, unless it handed the rest of its range over.
int runSequentialSweep(SweepJob job);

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

// The worker of a parallel sweep: many echoes in flight on one socket of its own, paced so
// that neither the link nor the kernel's neighbour table overflows, while the log and the
// table receive exactly what the sequential sweep would write, address by address in range
// order. Where it may (CAP_NET_RAW), it asks addresses on a local link by ARP itself and
// sends echoes only to those that answered, so that a vacant address costs one broadcast
// (two on a link that has shown loss, more on one that drops frames) and no neighbour entry. A
// queue on a local link that drops what the kernel sends on its own behalf (its ARP requests, the
// echoes it held while it resolved) tells no socket: the sweep watches the link's drop count, slows
// down when it rises, and sends the echoes that may have been lost again, so that no live host
// shows as silent for it. After Stop it sends nothing more, ARP included, waits out the echoes and
// requests already sent and hands over their blocks, up to the first that still waits for its name
// or for an echo that Stop kept from going: that block and the ones after it are abandoned, so that
// Stop never waits for a name server. When something the sweep needs cannot be had (a socket, a
// thread), the log gets the reason and the sweep ends. At its end it lowers the flag and hands over
// SweepEnded, as the sequential worker does.
int ParallelSweepThreadProc(ParallelSweepJob job);

#include "bench/core_sweep_run.h"

#include "bench/queue_drainer.h"
#include "bench/stopwatch.h"
#include "core/reply_handling.h"
#include "core/sweep.h"

CoreSweepOutcome RunCoreSweep(const AddressRange &range, int timeoutMs)
{
    HandOverQueue queue;
    RunningFlag running;
    LookupOptions options;
    options.retrieveMac = false;
    options.retrieveHostName = false;
    const NeighbourLookups lookups = NeighbourLookups::system();
    IcmpClient client;
    client.SetReceiveTimeout(timeoutMs);
    client.OnReply = [&](const TReplyStatus &reply) {
        handleReply(reply, options, lookups, queue);
    };

    CoreSweepOutcome outcome;
    QueueDrainer drainer(queue);
    const Stopwatch stopwatch;
    {
        SweepThreads threads;
        const std::uint64_t token = running.raise();
        threads.start([&] { SweepThreadProc(SweepJob{range, token, running, client, queue}); });
        threads.joinAll();
    }
    outcome.changes = drainer.Finish();
    outcome.seconds = stopwatch.Seconds();
    return outcome;
}

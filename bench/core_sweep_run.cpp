#include "bench/core_sweep_run.h"

#include "bench/queue_drainer.h"
#include "bench/stopwatch.h"
#include "core/sweep/reply_handling.h"
#include "core/sweep/sweep.h"

CoreSweepOutcome runCoreSweep(const AddressRange &range, int timeoutMs)
{
    HandOverQueue queue;
    RunningFlag running;
    LookupOptions options;
    options.retrieveMac = false;
    options.retrieveHostName = false;
    IcmpClient client;
    client.SetReceiveTimeout(timeoutMs);
    const ReplyHandler replies(client, options, queue);

    CoreSweepOutcome outcome;
    QueueDrainer drainer(queue);
    const Stopwatch stopwatch;
    {
        SweepThreads threads;
        const std::uint64_t token = running.raise();
        threads.start([&] { SweepThreadProc(SweepJob{range, token, running, client, queue}); });
        threads.joinAll();
    }
    outcome.changes = drainer.finish();
    outcome.seconds = stopwatch.seconds();
    return outcome;
}

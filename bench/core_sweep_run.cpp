#include "core_sweep_run.h"

#include "queue_drainer.h"
#include "reply_handling.h"
#include "stopwatch.h"
#include "sweep.h"

CoreSweepOutcome RunCoreSweep(const AddressRange &range, int timeoutMs)
{
    HandOverQueue queue;
    RunningFlag running;
    LookupOptions options;
    options.RetrieveMac = false;
    options.RetrieveHostName = false;
    const NeighbourLookups lookups = NeighbourLookups::System();
    IcmpClient client;
    client.SetReceiveTimeout(timeoutMs);
    client.OnReply = [&](const TReplyStatus &reply) {
        HandleReply(reply, options, lookups, queue);
    };

    CoreSweepOutcome outcome;
    QueueDrainer drainer(queue);
    const Stopwatch stopwatch;
    {
        SweepThreads threads;
        const std::uint64_t token = running.Raise();
        threads.Start([&] { SweepThreadProc(SweepJob{range, token, running, client, queue}); });
        threads.JoinAll();
    }
    outcome.changes = drainer.Finish();
    outcome.seconds = stopwatch.Seconds();
    return outcome;
}

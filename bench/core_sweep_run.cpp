#include "bench/core_sweep_run.h"

#include "bench/queue_drainer.h"
#include "bench/stopwatch.h"
#include "core/session/sweep_session.h"

CoreSweepOutcome runCoreSweep(const AddressRange &range, int timeoutMs)
{
    SweepSession session;
    session.lookupOptions().retrieveMac = false;
    session.lookupOptions().retrieveHostName = false;
    session.client().SetReceiveTimeout(timeoutMs);

    CoreSweepOutcome outcome;
    QueueDrainer drainer(session.handOver());
    const Stopwatch stopwatch;
    session.startSweep(range, SweepSession::Engine::Sequential);
    session.waitForWorkers();
    outcome.changes = drainer.finish();
    outcome.seconds = stopwatch.seconds();
    return outcome;
}

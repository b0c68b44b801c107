#include "bench/core_sweep_run.h"

#include "bench/queue_drainer.h"
#include "bench/stopwatch.h"
#include "core/session/sweep_session.h"

CoreSweepOutcome runCoreSweep(const AddressRange &range, int timeoutMs)
{
    SweepSession session;
    session.setRetrieveMac(false);
    session.setRetrieveHostName(false);
    session.setTimeout(timeoutMs);

    CoreSweepOutcome outcome;
    QueueDrainer drainer(session.handOver());
    const Stopwatch stopwatch;
    session.startSweep(range, SweepSession::Engine::Sequential);
    session.waitForWorkers();
    outcome.changes = drainer.finish();
    outcome.seconds = stopwatch.seconds();
    return outcome;
}

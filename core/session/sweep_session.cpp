#include "core/session/sweep_session.h"

#include "core/parallel/expected_pace.h"
#include "core/probe_client/probe_capability.h"
#include "core/probe_client/probe_runner.h"

#include <algorithm>
#include <utility>

SweepSession::SweepSession(SweepThreads::Starter threadStarter, NeighbourLookups lookups)
    : engines_(std::move(threadStarter), std::move(lookups))
{}

SweepSession::~SweepSession()
{
    stop();
    waitForWorkers();
}

bool SweepSession::probeHoldsRawCapability() const
{
    if (!home_.probe || home_.use == EngineHome::Use::ThisProcess)
        return false;
    return home_.use == EngineHome::Use::Probe || fileGrantsRawCapability(*home_.probe);
}

bool SweepSession::jobNeedsProbe(const std::function<bool()> &asksByArp) const
{
    switch (home_.use) {
    case EngineHome::Use::ThisProcess:
        return false;
    case EngineHome::Use::Probe:
        return home_.probe.has_value();
    case EngineHome::Use::WhereNeeded:
        break;
    }
    if (thisThreadHoldsRawCapability() || !probeHoldsRawCapability())
        return false;
    return !pingSocketOpens() || (asksByArp && asksByArp());
}

// Either engine asks a local link by ARP where it may: the parallel one every address, the
// sequential one a silent host whose neighbour entry the kernel held from before.
bool SweepSession::sweepRunsInProbe(const AddressRange &range, Engine /*either*/) const
{
    return jobNeedsProbe([&range] { return wouldAskByArp(range); });
}

std::optional<NoArpReason> SweepSession::whyNotAskingByArp(const AddressRange &range,
                                                           Engine engine) const
{
    // A session held to this process says nothing of a probe it never uses.
    if (home_.use == EngineHome::Use::ThisProcess)
        return std::nullopt;
    if (sweepRunsInProbe(range, engine) || thisThreadHoldsRawCapability() || !pingSocketOpens() ||
        !wouldAskByArp(range))
        return std::nullopt;
    return home_.probe ? NoArpReason::ProbeLacksCapability : NoArpReason::ProbeMissing;
}

double SweepSession::expectedParallelPace(const AddressRange &range) const
{
    const double expected = ::expectedParallelPace(range, probeHoldsRawCapability());
    const std::optional<double> pace = engines_.parallelPace();
    return pace ? std::min(expected, *pace) : expected;
}

bool SweepSession::startSweep(const AddressRange &range, Engine engine,
                              std::shared_ptr<SweepProgress> progress)
{
    if (!sweepRunsInProbe(range, engine))
        return engines_.startSweep(range, engine, std::move(progress));
    const LookupOptions &options = engines_.lookupOptions();
    probe_link::SweepJobMessage job{.range = range,
                                    .engine = engine == Engine::Parallel
                                                  ? probe_link::JobEngine::Parallel
                                                  : probe_link::JobEngine::Sequential,
                                    .timeoutMs = engines_.client().receiveTimeout(),
                                    .retrieveMac = options.retrieveMac,
                                    .retrieveHostName = options.retrieveHostName,
                                    .showArpOnly = options.showArpOnly,
                                    .pace = engines_.parallelPace()};
    return engines_.startSweepWith(
        engine,
        [this, program = *home_.probe, job](const EngineRunner::SweepStart &start) {
            runInProbe(ProbeRun{.program = program,
                                .job = job,
                                .running = engines_.running(),
                                .token = start.token,
                                .queue = engines_.queue(),
                                .progress = start.progress,
                                .switchToParallel = start.switchToParallel,
                                .pingEnded = {}});
        },
        std::move(progress));
}

bool SweepSession::startPingHost(std::string host, std::string firstLine, PingEnded ended)
{
    if (!jobNeedsProbe({}))
        return engines_.startPingHost(std::move(host), std::move(firstLine), std::move(ended));
    const LookupOptions &options = engines_.lookupOptions();
    probe_link::PingJobMessage job{.host = std::move(host),
                                   .firstLine = std::move(firstLine),
                                   .timeoutMs = engines_.client().receiveTimeout(),
                                   .retrieveMac = options.retrieveMac,
                                   .retrieveHostName = options.retrieveHostName};
    return engines_.startTask(
        [this, program = *home_.probe, job = std::move(job), ended = std::move(ended)] {
            runInProbe(ProbeRun{.program = program,
                                .job = job,
                                .running = engines_.running(),
                                .queue = engines_.queue(),
                                .pingEnded = ended});
        });
}

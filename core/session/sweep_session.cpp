#include "core/session/sweep_session.h"

#include "core/parallel/expected_pace.h"
#include "core/parallel/parallel_sweep.h"
#include "core/probe_link/probe_runner.h"
#include "core/sequential/sweep.h"

#include <algorithm>
#include <utility>

SweepSession::SweepSession(SweepThreads::Starter threadStarter, NeighbourLookups lookups)
    : lookups_(std::move(lookups)), replyHandler_(client_, lookupOptions_, handOver_, lookups_),
      threads_(std::move(threadStarter))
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
    // The probe program's own session asks as far as its job's capability lets it.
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
    return parallelPace_ ? std::min(expected, *parallelPace_) : expected;
}

bool SweepSession::startSweep(const AddressRange &range, Engine engine,
                              std::shared_ptr<SweepProgress> progress)
{
    const std::uint64_t token = running_.raise();
    const int timeoutMs = client_.ReceiveTimeout();
    const std::optional<double> pace = parallelPace_;
    // A sequential sweep may be handed to the parallel engine from its next address on.
    auto switchFlag =
        engine == Engine::Sequential ? std::make_shared<std::atomic<bool>>(false) : nullptr;
    handOverToParallel_ = switchFlag;
    if (sweepRunsInProbe(range, engine)) {
        probe_link::SweepJobMessage job{.range = range,
                                        .engine = engine == Engine::Parallel
                                                      ? probe_link::JobEngine::Parallel
                                                      : probe_link::JobEngine::Sequential,
                                        .timeoutMs = timeoutMs,
                                        .retrieveMac = lookupOptions_.retrieveMac,
                                        .retrieveHostName = lookupOptions_.retrieveHostName,
                                        .showArpOnly = lookupOptions_.showArpOnly,
                                        .pace = pace};
        const bool started =
            threads_.start([this, program = *home_.probe, job, token, progress, switchFlag] {
                runInProbe(ProbeRun{.program = program,
                                    .job = job,
                                    .running = running_,
                                    .token = token,
                                    .queue = handOver_,
                                    .progress = progress.get(),
                                    .switchToParallel = switchFlag.get(),
                                    .pingEnded = {}});
            });
        if (!started && progress)
            progress->finish();
        return started;
    }
    const bool started =
        threads_.start([this, range, token, engine, timeoutMs, pace, progress, switchFlag] {
            if (engine == Engine::Parallel) {
                runParallel(range, token, timeoutMs, pace, progress.get());
                return;
            }
            std::optional<std::uint64_t> handedOverAt;
            SweepJob job{range,     token,          running_,        client_,
                         handOver_, progress.get(), &lookupOptions_, lookups_};
            job.handOver = switchFlag.get();
            job.handedOverAt = &handedOverAt;
            if (bounded_)
                job.leastSpacing = sweep_tuning::LeastEchoSpacing;
            SweepThreadProc(job);
            // On the same thread, so that its lines follow the sequential worker's last ones.
            if (handedOverAt)
                runParallel(range, token, timeoutMs, pace, progress.get(), *handedOverAt);
        });
    if (!started && progress)
        progress->finish();
    return started;
}

bool SweepSession::switchToParallel()
{
    if (!handOverToParallel_ || !running_.isRaised())
        return false;
    handOverToParallel_->store(true, std::memory_order_release);
    handOverToParallel_.reset();
    return true;
}

void SweepSession::runParallel(const AddressRange &range, std::uint64_t token, int timeoutMs,
                               std::optional<double> pace, SweepProgress *progress,
                               std::uint64_t firstIndex)
{
    ParallelSweepJob job{.range = range,
                         .token = token,
                         .running = running_,
                         .queue = handOver_,
                         .options = lookupOptions_,
                         .timeoutMs = timeoutMs,
                         .progress = progress,
                         .firstIndex = firstIndex,
                         .lookups = lookups_};
    if (pace) {
        job.echoesPerSecond = *pace;
        job.arpRequestsPerSecond = *pace;
    }
    if (bounded_)
        job.echoesPerSecond = std::min(job.echoesPerSecond, sweep_tuning::EchoesPerSecond);
    ParallelSweepThreadProc(std::move(job));
}

bool SweepSession::startPingHost(std::string host, std::string firstLine, PingEnded ended)
{
    if (jobNeedsProbe({})) {
        probe_link::PingJobMessage job{.host = std::move(host),
                                       .firstLine = std::move(firstLine),
                                       .timeoutMs = client_.ReceiveTimeout(),
                                       .retrieveMac = lookupOptions_.retrieveMac,
                                       .retrieveHostName = lookupOptions_.retrieveHostName};
        return threads_.start(
            [this, program = *home_.probe, job = std::move(job), ended = std::move(ended)] {
                runInProbe(ProbeRun{.program = program,
                                    .job = job,
                                    .running = running_,
                                    .queue = handOver_,
                                    .pingEnded = ended});
            });
    }
    return threads_.start(
        [this, host = std::move(host), firstLine = std::move(firstLine), ended = std::move(ended)] {
            handOver_.push(handover::LogLine{firstLine});
            std::exception_ptr failure;
            try {
                client_.Ping(host);
            } catch (...) {
                failure = std::current_exception();
            }
            ended(failure);
        });
}

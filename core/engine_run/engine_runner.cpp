#include "core/engine_run/engine_runner.h"

#include "core/parallel/parallel_sweep.h"
#include "core/sequential/sweep.h"

#include <algorithm>
#include <utility>

EngineRunner::EngineRunner(SweepThreads::Starter threadStarter, NeighbourLookups lookups)
    : lookups_(std::move(lookups)), replyHandler_(client_, lookupOptions_, handOver_, lookups_),
      threads_(std::move(threadStarter))
{}

EngineRunner::~EngineRunner()
{
    stop();
    waitForWorkers();
}

bool EngineRunner::startSweep(const AddressRange &range, SweepEngine engine,
                              std::shared_ptr<SweepProgress> progress)
{
    return startSweepWith(
        engine,
        [this, range, engine](const SweepStart &start) { runLocally(range, engine, start); },
        std::move(progress));
}

bool EngineRunner::startSweepWith(SweepEngine engine, SweepWork work,
                                  std::shared_ptr<SweepProgress> progress)
{
    SweepStart start{.token = running_.raise(),
                     .timeoutMs = client_.receiveTimeout(),
                     .pace = parallelPace_,
                     .switchToParallel = nullptr,
                     .progress = progress.get()};
    // A sequential sweep may be handed to the parallel engine from its next address on.
    auto switchFlag =
        engine == SweepEngine::Sequential ? std::make_shared<std::atomic<bool>>(false) : nullptr;
    handOverToParallel_ = switchFlag;
    start.switchToParallel = switchFlag.get();
    const bool started =
        threads_.start([work = std::move(work), start, progress, switchFlag] { work(start); });
    if (!started && progress)
        progress->finish();
    return started;
}

void EngineRunner::runLocally(const AddressRange &range, SweepEngine engine,
                              const SweepStart &start)
{
    if (engine == SweepEngine::Parallel) {
        runParallel(range, start);
        return;
    }
    std::optional<std::uint64_t> handedOverAt;
    SweepJob job{range,     start.token,    running_,        client_,
                 handOver_, start.progress, &lookupOptions_, lookups_};
    job.handOver = start.switchToParallel;
    job.handedOverAt = &handedOverAt;
    if (bounded_)
        job.leastSpacing = sweep_tuning::LeastEchoSpacing;
    runSequentialSweep(job);
    // On the same thread, so that its lines follow the sequential worker's last ones.
    if (handedOverAt)
        runParallel(range, start, *handedOverAt);
}

bool EngineRunner::switchToParallel()
{
    if (!handOverToParallel_ || !running_.isRaised())
        return false;
    handOverToParallel_->store(true, std::memory_order_release);
    handOverToParallel_.reset();
    return true;
}

void EngineRunner::runParallel(const AddressRange &range, const SweepStart &start,
                               std::uint64_t firstIndex)
{
    ParallelSweepJob job{.range = range,
                         .token = start.token,
                         .running = running_,
                         .queue = handOver_,
                         .options = lookupOptions_,
                         .timeoutMs = start.timeoutMs,
                         .progress = start.progress,
                         .firstIndex = firstIndex,
                         .lookups = lookups_};
    if (start.pace) {
        job.echoesPerSecond = *start.pace;
        job.arpRequestsPerSecond = *start.pace;
    }
    if (bounded_)
        job.echoesPerSecond = std::min(job.echoesPerSecond, sweep_tuning::EchoesPerSecond);
    runParallelSweep(std::move(job));
}

bool EngineRunner::startPingHost(std::string host, std::string firstLine, PingEnded ended)
{
    return threads_.start(
        [this, host = std::move(host), firstLine = std::move(firstLine), ended = std::move(ended)] {
            handOver_.push(handover::LogLine{firstLine});
            std::exception_ptr failure;
            try {
                client_.ping(host);
            } catch (...) {
                failure = std::current_exception();
            }
            ended(failure);
        });
}

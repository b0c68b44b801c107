#include "core/session/sweep_session.h"

#include "core/parallel/parallel_sweep.h"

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

bool SweepSession::startSweep(const AddressRange &range, Engine engine,
                              std::shared_ptr<SweepProgress> progress)
{
    const std::uint64_t token = running_.raise();
    const int timeoutMs = client_.ReceiveTimeout();
    const std::optional<double> pace = parallelPace_;
    auto handOver =
        engine == Engine::Sequential ? std::make_shared<std::atomic<bool>>(false) : nullptr;
    handOverToParallel_ = handOver;
    const bool started =
        threads_.start([this, range, token, engine, timeoutMs, pace, progress, handOver] {
            if (engine == Engine::Parallel) {
                runParallel(range, token, timeoutMs, pace, progress.get());
                return;
            }
            std::optional<std::uint64_t> handedOverAt;
            SweepJob job{range, token, running_, client_, handOver_, progress.get()};
            job.handOver = handOver.get();
            job.handedOverAt = &handedOverAt;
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
    ParallelSweepThreadProc(std::move(job));
}

bool SweepSession::startPingHost(std::string host, std::string firstLine, PingEnded ended)
{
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

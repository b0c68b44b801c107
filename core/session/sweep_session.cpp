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
    const bool started = threads_.start([this, range, token, engine, timeoutMs, pace, progress] {
        if (engine == Engine::Sequential)
            SweepThreadProc(SweepJob{range, token, running_, client_, handOver_, progress.get(),
                                     &lookupOptions_, lookups_});
        else
            runParallel(range, token, timeoutMs, pace, progress.get());
    });
    if (!started && progress)
        progress->finish();
    return started;
}

void SweepSession::runParallel(const AddressRange &range, std::uint64_t token, int timeoutMs,
                               std::optional<double> pace, SweepProgress *progress)
{
    ParallelSweepJob job{.range = range,
                         .token = token,
                         .running = running_,
                         .queue = handOver_,
                         .options = lookupOptions_,
                         .timeoutMs = timeoutMs,
                         .progress = progress,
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

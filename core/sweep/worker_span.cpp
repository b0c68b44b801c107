#include "core/sweep/worker_span.h"

WorkerSpan::WorkerSpan(RunningFlag &running, std::uint64_t token, HandOverQueue &queue,
                       SweepProgress *progress)
    : running_(running), token_(token), queue_(queue), progress_(progress)
{
    if (progress_)
        progress_->begin();
}

WorkerSpan::~WorkerSpan()
{
    if (handedOver_)
        return;
    // Finished before SweepEnded, so that the window that takes the end reads the progress
    // whole.
    if (progress_)
        progress_->finish();
    if (running_.lowerIfStill(token_))
        queue_.push(handover::SweepEnded{how_});
}

void WorkerSpan::cannotSend(const std::string &line, handover::SweepEnd how,
                            std::optional<NoSocketReason> noSocket)
{
    how_ = how;
    if (progress_)
        progress_->cannotSend(line, noSocket);
    queue_.push(handover::LogLine{line});
}

#include "core/sweep/sweep.h"

#include "core/sweep/reply_handling.h"

#include <chrono>
#include <string>
#include <system_error>

namespace {

// Tells the progress, if any, what the worker does; the progress learns that the worker
// returned whichever way it returns.
class ProgressReport
{
public:
    explicit ProgressReport(const SweepJob &job) : progress_(job.progress)
    {
        if (progress_)
            progress_->begin();
    }
    ~ProgressReport()
    {
        if (progress_ && !handedOver_)
            progress_->finish();
    }
    ProgressReport(const ProgressReport &) = delete;
    ProgressReport &operator=(const ProgressReport &) = delete;

    // The engine that sweeps the rest counts on into the same progress.
    void handedOver() { handedOver_ = true; }

    void cannotSend(const std::string &line, std::optional<NoSocketReason> noSocket)
    {
        if (progress_)
            progress_->cannotSend(line, noSocket);
    }
    void echoSent()
    {
        if (progress_)
            progress_->echoSent();
    }
    void addressFailed(const std::string &line)
    {
        if (progress_)
            progress_->addressFailed(line);
    }
    void addressDone(bool answered)
    {
        if (progress_)
            progress_->addressDone(answered);
    }
    void answeredOnlyArp()
    {
        if (progress_)
            progress_->addressAnsweredOnlyArp();
    }

private:
    SweepProgress *progress_;
    bool handedOver_ = false;
};

// After an echo that found no answer: whether the host answered the kernel's ARP request
// while the echo was out, which only an on-link host can; nothing goes to the network for it.
void lookForArpAnswer(const SweepJob &job, const std::string &host,
                      std::chrono::steady_clock::duration echoTook, ProgressReport &report)
{
    if (!job.options || !job.lookups.arpAnswer)
        return;
    const auto mac =
        job.lookups.arpAnswer(host, std::chrono::ceil<std::chrono::milliseconds>(echoTook));
    if (!mac)
        return;
    report.answeredOnlyArp();
    const bool shown = job.options->showArpOnly.load();
    FoundLookups found{mac, std::nullopt};
    if (shown && job.options->retrieveHostName.load())
        found.name = job.lookups.hostName(host);
    handOverArpOnly(host, found, shown, job.queue);
}

} // namespace

int SweepThreadProc(SweepJob job)
{
    ProgressReport report(job);
    RangeWalker walker(job.range, job.firstIndex);
    Octets address;
    handover::SweepEnd how = handover::SweepEnd::WentThrough;
    for (std::uint64_t index = job.firstIndex; walker.next(address); ++index) {
        if (!job.running.isRaisedFor(job.token))
            return 0;
        if (job.handOver && job.handOver->load(std::memory_order_acquire) && job.handedOverAt) {
            *job.handedOverAt = index;
            report.handedOver();
            return 0;
        }
        const std::string host = dottedText(address);
        job.queue.push(handover::LogLine{sendingLine(job.client.PacketSize(), host)});
        bool answered = false;
        report.echoSent();
        try {
            const auto sent = std::chrono::steady_clock::now();
            answered = job.client.Ping(host);
            if (!answered)
                lookForArpAnswer(job, host, std::chrono::steady_clock::now() - sent, report);
        } catch (const IcmpSocketUnavailable &error) {
            // Every address would fail the same way: say it once and end as if stopped.
            const std::string line = errorLine(error.what());
            report.cannotSend(line, error.reason());
            job.queue.push(handover::LogLine{line});
            how = handover::SweepEnd::CouldNotSend;
            break;
        } catch (const std::exception &error) {
            const std::string line = errorLine(error.what());
            report.addressFailed(line);
            job.queue.push(handover::LogLine{line});
        }
        report.addressDone(answered);
    }
    if (job.running.lowerIfStill(job.token))
        job.queue.push(handover::SweepEnded{how});
    return 0;
}

SweepThreads::SweepThreads(Starter starter) : starter_(std::move(starter)) {}

SweepThreads::~SweepThreads()
{
    joinAll();
}

bool SweepThreads::start(std::function<void()> work)
{
    std::shared_ptr<std::thread> previous = last_;
    std::thread thread = starter_([previous, work = std::move(work)] {
        if (previous && previous->joinable())
            previous->join();
        work();
    });
    if (!thread.joinable())
        return false;
    last_ = std::make_shared<std::thread>(std::move(thread));
    return true;
}

void SweepThreads::joinAll()
{
    if (last_ && last_->joinable())
        last_->join();
}

std::thread SweepThreads::defaultStarter(std::function<void()> task)
{
    try {
        return std::thread(std::move(task));
    } catch (const std::system_error &) {
        return std::thread();
    }
}

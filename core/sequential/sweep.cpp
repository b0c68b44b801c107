#include "core/sequential/sweep.h"

#include "core/lookup/neighbour_table.h"
#include "core/probe/host_address.h"
#include "core/sequential/arp_check.h"
#include "core/sweep/reply_handling.h"
#include "core/sweep/worker_span.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

// Tells the progress, if any, what the worker does.
class ProgressReport
{
public:
    explicit ProgressReport(const SweepJob &job) : progress_(job.progress) {}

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
};

// After an echo that found no answer: whether the host answered the kernel's ARP request
// while the echo was out, which only an on-link host can. An entry the kernel held from before
// tells nothing of now, and the kernel does not ask again within the echo's time-out: where the
// sweep may, it asks the host by ARP itself, for as long as an echo waits.
void lookForArpAnswer(const SweepJob &job, const std::string &host,
                      std::chrono::steady_clock::duration echoTook, ProgressReport &report)
{
    if (!job.options || !job.lookups.arpAnswer)
        return;
    const auto took = std::chrono::ceil<std::chrono::milliseconds>(echoTook);
    std::optional<std::string> mac;
    const std::optional<in_addr> target = parseDottedAddress(host);
    ArpCheck check;
    if (target && holdsNeighbourUnconfirmedWithin(*target, took))
        check = checkByArp(*target, std::chrono::milliseconds(job.client.receiveTimeout()));
    if (check.asked)
        mac = check.mac;
    else
        mac = job.lookups.arpAnswer(host, took);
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

int runSequentialSweep(SweepJob job)
{
    WorkerSpan span(job.running, job.token, job.queue, job.progress);
    ProgressReport report(job);
    RangeWalker walker(job.range, job.firstIndex);
    Octets address;
    std::optional<std::chrono::steady_clock::time_point> lastSent;
    for (std::uint64_t index = job.firstIndex; walker.next(address); ++index) {
        if (lastSent && job.leastSpacing.count() > 0)
            std::this_thread::sleep_until(*lastSent + job.leastSpacing);
        if (!job.running.isRaisedFor(job.token))
            return 0;
        if (job.handOver && job.handOver->load(std::memory_order_acquire) && job.handedOverAt) {
            *job.handedOverAt = index;
            span.handedOver();
            return 0;
        }
        const std::string host = dottedText(address);
        job.queue.push(handover::LogLine{sendingLine(job.client.packetSize(), host)});
        bool answered = false;
        report.echoSent();
        try {
            const auto sent = std::chrono::steady_clock::now();
            lastSent = sent;
            answered = job.client.ping(host);
            if (!answered)
                lookForArpAnswer(job, host, std::chrono::steady_clock::now() - sent, report);
        } catch (const IcmpSocketUnavailable &error) {
            // Every address would fail the same way: say it once and end as
            // one that could not send.
            span.cannotSend(errorLine(error.what()), handover::SweepEnd::CouldNotSend,
                            error.reason());
            break;
        } catch (const std::exception &error) {
            const std::string line = errorLine(error.what());
            report.addressFailed(line);
            job.queue.push(handover::LogLine{line});
        }
        report.addressDone(answered);
    }
    return 0;
}

#include "core/sweep.h"

#include "core/reply_handling.h"

#include <string>
#include <system_error>

namespace {

std::string errorLine(const std::exception &error)
{
    return std::string("ICMP: Error: ") + error.what();
}

} // namespace

int SweepThreadProc(SweepJob job)
{
    RangeWalker walker(job.range);
    Octets address;
    while (walker.next(address)) {
        if (!job.running.isRaisedFor(job.token))
            return 0;
        const std::string host = dottedText(address);
        job.queue.push(handover::LogLine{sendingLine(job.client.PacketSize(), host)});
        try {
            job.client.Ping(host);
        } catch (const IcmpSocketUnavailable &error) {
            // Every address would fail the same way: say it once and end as if stopped.
            job.queue.push(handover::LogLine{errorLine(error)});
            break;
        } catch (const std::exception &error) {
            job.queue.push(handover::LogLine{errorLine(error)});
        }
    }
    if (job.running.lowerIfStill(job.token))
        job.queue.push(handover::SweepEnded{job.token});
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

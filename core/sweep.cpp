#include "sweep.h"

#include "reply_handling.h"

#include <system_error>

int SweepThreadProc(SweepJob job)
{
    RangeWalker walker(job.range);
    Octets address;
    while (walker.Next(address)) {
        if (!job.running.IsRaisedFor(job.token))
            return 0;
        const std::string host = DottedText(address);
        job.queue.Push(handover::LogLine{SendingLine(job.client.PacketSize(), host)});
        try {
            job.client.Ping(host);
        } catch (const std::exception &error) {
            job.queue.Push(handover::LogLine{std::string("ICMP: Error: ") + error.what()});
        }
    }
    if (job.running.LowerIfStill(job.token))
        job.queue.Push(handover::SweepEnded{job.token});
    return 0;
}

SweepThreads::SweepThreads(Starter starter) : starter_(std::move(starter)) {}

SweepThreads::~SweepThreads()
{
    JoinAll();
}

bool SweepThreads::Start(std::function<void()> work)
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

void SweepThreads::JoinAll()
{
    if (last_ && last_->joinable())
        last_->join();
}

std::thread SweepThreads::DefaultStarter(std::function<void()> task)
{
    try {
        return std::thread(std::move(task));
    } catch (const std::system_error &) {
        return std::thread();
    }
}

#include "core/parallel/name_pool.h"

#include "core/probe/host_address.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <system_error>

namespace {

int newEventDescriptor()
{
    return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

void signal(int descriptor)
{
    if (descriptor >= 0) {
        const std::uint64_t one = 1;
        (void)!write(descriptor, &one, sizeof one);
    }
}

void drain(int descriptor)
{
    std::uint64_t count = 0;
    if (descriptor >= 0)
        (void)!read(descriptor, &count, sizeof count);
}

// How often the host asker looks for new addresses when it has no descriptor to be woken by.
constexpr std::chrono::milliseconds AskedLookedAtEvery{5};

} // namespace

struct NamePool::Question
{
    std::uint64_t key;
    std::string address;
    std::string mac;
};

struct NamePool::Shared
{
    Shared(Resolve resolveWith, bool askHostsToo)
        : resolve(std::move(resolveWith)), askHosts(askHostsToo), wake(newEventDescriptor()),
          askWake(askHostsToo ? newEventDescriptor() : -1)
    {}
    ~Shared()
    {
        for (const int descriptor : {wake, askWake})
            if (descriptor >= 0)
                close(descriptor);
    }
    Shared(const Shared &) = delete;
    Shared &operator=(const Shared &) = delete;

    // Takes questions until the pool closes.
    void work();
    // Asks the hosts that the resolver had no name for, until the pool closes.
    void askHostsThemselves();
    // With the lock held.
    void answer(std::uint64_t key, FoundName name);

    const Resolve resolve;
    const bool askHosts;
    const int wake;
    const int askWake; // readable when addresses wait for the host asker, or the pool closes
    std::mutex mutex;
    std::condition_variable asked;
    std::deque<Question> questions;
    std::vector<Question> forHosts; // nameless, to ask the hosts
    std::vector<Answer> answers;
    std::size_t underWay = 0; // lookups taken up and not yet answered
    bool hostAskerRunning = false;
    bool closing = false;
};

void NamePool::Shared::answer(std::uint64_t key, FoundName name)
{
    answers.emplace_back(key, std::move(name));
    signal(wake);
}

void NamePool::Shared::work()
{
    std::unique_lock lock(mutex);
    for (;;) {
        asked.wait(lock, [this] { return closing || !questions.empty(); });
        if (closing)
            return;
        auto question = std::move(questions.front());
        questions.pop_front();
        ++underWay;
        lock.unlock();
        std::string name = resolve(question.address);
        lock.lock();
        --underWay;
        if (closing)
            return; // abandoned: nobody takes the answer
        if (name.empty() && hostAskerRunning) {
            forHosts.push_back(std::move(question));
            signal(askWake);
            continue;
        }
        FoundName found{std::move(name), NameSource::Resolver};
        if (found.text.empty() && askHosts) {
            // No thread of its own to ask the hosts on: this one asks, one host at a time.
            ++underWay;
            lock.unlock();
            found = askHostForName(question.address, question.mac).value_or(FoundName{});
            lock.lock();
            --underWay;
            if (closing)
                return;
        }
        answer(question.key, std::move(found));
    }
}

void NamePool::Shared::askHostsThemselves()
{
    using Clock = HostQuestions::Clock;
    HostQuestions hosts;
    for (;;) {
        std::vector<Question> fresh;
        {
            std::lock_guard lock(mutex);
            if (closing)
                return;
            fresh.swap(forHosts);
        }
        for (const Question &question : fresh) {
            if (const std::optional<in_addr> host = parseDottedAddress(question.address)) {
                hosts.ask(question.key, *host, isOnLinkHost(*host), Clock::now(),
                          cardOfMacText(question.mac));
            } else {
                std::lock_guard lock(mutex);
                answer(question.key, {});
            }
        }
        const Clock::time_point now = Clock::now();
        const std::vector<HostQuestions::Settled> settled = hosts.settle(now);
        if (!settled.empty()) {
            std::lock_guard lock(mutex);
            for (const HostQuestions::Settled &one : settled)
                answer(one.key, one.name.value_or(FoundName{}));
        }

        int timeoutMs = -1; // nothing open: until new addresses come
        if (const auto deadline = hosts.nextDeadline())
            timeoutMs = static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count());
        if (askWake < 0 && (timeoutMs < 0 || timeoutMs > AskedLookedAtEvery.count()))
            timeoutMs = static_cast<int>(AskedLookedAtEvery.count());
        pollfd watched[] = {{askWake, POLLIN, 0}, {hosts.descriptor(), POLLIN, 0}};
        poll(watched, 2, timeoutMs);
        drain(askWake);
    }
}

NamePool::NamePool(Resolve resolve, bool askHosts, SweepThreads::Starter startThread)
    : shared_(std::make_shared<Shared>(std::move(resolve), askHosts)),
      startThread_(std::move(startThread))
{}

NamePool::~NamePool()
{
    bool abandoning = false;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->closing = true;
        shared_->questions.clear();
        abandoning = shared_->underWay > 0;
    }
    shared_->asked.notify_all();
    signal(shared_->askWake);
    for (std::thread &thread : threads_) {
        if (abandoning)
            thread.detach();
        else
            thread.join();
    }
    // The host asker never waits for long: it wakes at once when the pool closes.
    if (hostAsker_.joinable())
        hostAsker_.join();
}

void NamePool::ask(std::uint64_t key, std::string address, std::string mac)
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->questions.push_back({key, std::move(address), std::move(mac)});
        if (threads_.size() < Threads && threads_.size() < shared_->questions.size()) {
            std::thread started = startThread_([shared = shared_] { shared->work(); });
            if (started.joinable())
                threads_.push_back(std::move(started));
            else if (threads_.empty()) // with one thread at least, the names only come slower
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        // After the first resolver thread: without a thread of its own, the resolver's threads
        // ask the hosts themselves, one at a time.
        if (shared_->askHosts && !hostAskerTried_) {
            hostAskerTried_ = true;
            hostAsker_ = startThread_([shared = shared_] { shared->askHostsThemselves(); });
            shared_->hostAskerRunning = hostAsker_.joinable();
        }
    }
    shared_->asked.notify_one();
}

std::vector<NamePool::Answer> NamePool::takeAnswers()
{
    drain(shared_->wake);
    std::lock_guard lock(shared_->mutex);
    std::vector<Answer> taken;
    taken.swap(shared_->answers);
    return taken;
}

int NamePool::wakeDescriptor() const
{
    return shared_->wake;
}

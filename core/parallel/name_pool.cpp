#include "core/parallel/name_pool.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>

struct NamePool::Shared
{
    explicit Shared(Resolve resolveWith)
        : resolve(std::move(resolveWith)), wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {}
    ~Shared()
    {
        if (wake >= 0)
            close(wake);
    }
    Shared(const Shared &) = delete;
    Shared &operator=(const Shared &) = delete;

    // Takes questions until the pool closes.
    void work();

    const Resolve resolve;
    const int wake;
    std::mutex mutex;
    std::condition_variable asked;
    std::deque<Answer> questions; // key and address
    std::vector<Answer> answers;
    std::size_t underWay = 0; // lookups taken up and not yet answered
    bool closing = false;
};

void NamePool::Shared::work()
{
    std::unique_lock lock(mutex);
    for (;;) {
        asked.wait(lock, [this] { return closing || !questions.empty(); });
        if (closing)
            return;
        Answer question = std::move(questions.front());
        questions.pop_front();
        ++underWay;
        lock.unlock();
        std::string name = resolve(question.second);
        lock.lock();
        --underWay;
        if (closing)
            return; // abandoned: nobody takes the answer
        answers.emplace_back(question.first, std::move(name));
        if (wake >= 0) {
            const std::uint64_t one = 1;
            (void)!write(wake, &one, sizeof one);
        }
    }
}

NamePool::NamePool(Resolve resolve, SweepThreads::Starter startThread)
    : shared_(std::make_shared<Shared>(std::move(resolve))), startThread_(std::move(startThread))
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
    for (std::thread &thread : threads_) {
        if (abandoning)
            thread.detach();
        else
            thread.join();
    }
}

void NamePool::ask(std::uint64_t key, std::string address)
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->questions.emplace_back(key, std::move(address));
        if (threads_.size() < Threads && threads_.size() < shared_->questions.size()) {
            std::thread started = startThread_([shared = shared_] { shared->work(); });
            if (started.joinable())
                threads_.push_back(std::move(started));
            else if (threads_.empty()) // with one thread at least, the names only come slower
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
        }
    }
    shared_->asked.notify_one();
}

std::vector<NamePool::Answer> NamePool::takeAnswers()
{
    std::uint64_t count = 0;
    if (shared_->wake >= 0)
        (void)!read(shared_->wake, &count, sizeof count);
    std::lock_guard lock(shared_->mutex);
    std::vector<Answer> taken;
    taken.swap(shared_->answers);
    return taken;
}

int NamePool::wakeDescriptor() const
{
    return shared_->wake;
}

#include "core/parallel/name_pool.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

NamePool::NamePool(Resolve resolve)
    : resolve_(std::move(resolve)), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{}

NamePool::~NamePool()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        questions_.clear();
    }
    asked_.notify_all();
    for (std::thread &thread : threads_)
        thread.join();
    if (wake_ >= 0)
        close(wake_);
}

void NamePool::ask(std::uint64_t key, std::string address)
{
    {
        std::lock_guard lock(mutex_);
        questions_.emplace_back(key, std::move(address));
        if (threads_.size() < Threads && threads_.size() < questions_.size())
            threads_.emplace_back([this] { work(); });
    }
    asked_.notify_one();
}

std::vector<NamePool::Answer> NamePool::takeAnswers()
{
    std::uint64_t count = 0;
    if (wake_ >= 0)
        (void)!read(wake_, &count, sizeof count);
    std::lock_guard lock(mutex_);
    std::vector<Answer> taken;
    taken.swap(answers_);
    return taken;
}

void NamePool::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        asked_.wait(lock, [this] { return closing_ || !questions_.empty(); });
        if (closing_)
            return;
        Answer question = std::move(questions_.front());
        questions_.pop_front();
        lock.unlock();
        std::string name = resolve_(question.second);
        lock.lock();
        answers_.emplace_back(question.first, std::move(name));
        if (wake_ >= 0) {
            const std::uint64_t one = 1;
            (void)!write(wake_, &one, sizeof one);
        }
    }
}

#include "core/parallel/arp_asks.h"

#include <algorithm>

void ArpAsks::add(ArpAsk ask)
{
    ask.id = firstAsk_ + asks_.size();
    ask.requestsSent = 1;
    asks_.push_back(ask);
    byAddress_[ask.target.s_addr] = ask.id;
    ++unanswered_;
    scheduleNext(ask, ask.firstSent);
}

void ArpAsks::answer(ArpAsk &ask)
{
    if (ask.answered)
        return;
    ask.answered = true;
    --unanswered_;
}

ArpAsk *ArpAsks::byId(std::uint64_t id)
{
    if (id < firstAsk_ || id - firstAsk_ >= asks_.size())
        return nullptr;
    return &asks_[id - firstAsk_];
}

ArpAsk *ArpAsks::waitingFor(const in_addr &address)
{
    const auto found = byAddress_.find(address.s_addr);
    if (found == byAddress_.end())
        return nullptr;
    ArpAsk *ask = byId(found->second);
    return ask && !ask->answered ? ask : nullptr;
}

ArpAsk *ArpAsks::answeredFor(const in_addr &address)
{
    const auto found = byAddress_.find(address.s_addr);
    if (found == byAddress_.end())
        return nullptr;
    ArpAsk *ask = byId(found->second);
    return ask && ask->answered ? ask : nullptr;
}

ArpAsk *ArpAsks::nextRequest(Clock::time_point &due)
{
    while (!requests_.empty()) {
        ArpAsk *ask = byId(requests_.front().second);
        if (ask && !ask->answered && requests_.front().first < ask->deadline) {
            due = requests_.front().first;
            return ask;
        }
        requests_.pop_front(); // answered or gone: no more requests
    }
    return nullptr;
}

ArpAsk *ArpAsks::dueForRequest(Clock::time_point now)
{
    Clock::time_point due;
    ArpAsk *ask = nextRequest(due);
    return ask && due <= now ? ask : nullptr;
}

void ArpAsks::requestSent(ArpAsk &ask, Clock::time_point now)
{
    if (!requests_.empty() && requests_.front().second == ask.id)
        requests_.pop_front();
    ++ask.requestsSent;
    scheduleNext(ask, now);
}

void ArpAsks::scheduleNext(const ArpAsk &ask, Clock::time_point sent)
{
    const Clock::time_point next = sent + retransmitTime_;
    if (ask.requestsSent < mostRequests_ && next < ask.deadline)
        requests_.emplace_back(next, ask.id);
}

ArpAsks::Clock::time_point ArpAsks::nextEventAt()
{
    Clock::time_point next = Clock::time_point::max();
    if (!asks_.empty())
        next = asks_.front().deadline + std::chrono::microseconds(1);
    Clock::time_point due;
    if (nextRequest(due))
        next = std::min(next, due);
    return next;
}

#include "core/parallel/arp_asks.h"

#include <algorithm>

void ArpAsks::add(ArpAsk ask, Clock::duration retryAfter)
{
    ask.id = firstAsk_ + asks_.size();
    ask.requestsSent = 1;
    asks_.push_back(ask);
    byAddress_[ask.target.s_addr] = ask.id;
    ++unanswered_;
    scheduleNext(asks_.back(), ask.firstSent + retryAfter);
}

void ArpAsks::answer(ArpAsk &ask)
{
    if (ask.answered)
        return;
    ask.answered = true;
    --unanswered_;
    unschedule(ask.id);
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
    if (requests_.empty())
        return nullptr;
    due = requests_.begin()->first;
    return byId(requests_.begin()->second);
}

ArpAsk *ArpAsks::dueForRequest(Clock::time_point now)
{
    Clock::time_point due;
    ArpAsk *ask = nextRequest(due);
    return ask && due <= now ? ask : nullptr;
}

void ArpAsks::requestSent(ArpAsk &ask, Clock::time_point now, Clock::duration retryAfter)
{
    unschedule(ask.id);
    ++ask.requestsSent;
    scheduleNext(ask, now + retryAfter);
}

void ArpAsks::lossSeenOn(int link, Clock::time_point now)
{
    if (!lossyLinks_.insert(link).second)
        return;
    for (ArpAsk &ask : asks_)
        if (ask.link == link && !ask.answered && !dueOf_.contains(ask.id))
            scheduleNext(ask, now); // had asked all it may without loss
}

void ArpAsks::dropsSeenOn(int link, Clock::time_point now)
{
    lossSeenOn(link, now);
    for (ArpAsk &ask : asks_) {
        if (ask.link != link || ask.answered)
            continue;
        ask.mayHaveBeenDropped = true;
        if (!dueOf_.contains(ask.id))
            scheduleNext(ask, now); // had asked all it may without drops
    }
}

int ArpAsks::allowance(const ArpAsk &ask) const
{
    if (ask.mayHaveBeenDropped)
        return std::max(mostRequests_, mostRequestsAfterDrops_);
    return lossy(ask.link) ? mostRequests_ : 1;
}

void ArpAsks::scheduleNext(ArpAsk &ask, Clock::time_point at)
{
    if (ask.answered || ask.requestsSent >= allowance(ask) || at >= ask.deadline)
        return;
    requests_.emplace(at, ask.id);
    dueOf_[ask.id] = at;
}

void ArpAsks::unschedule(std::uint64_t id)
{
    const auto due = dueOf_.find(id);
    if (due == dueOf_.end())
        return;
    requests_.erase({due->second, id});
    dueOf_.erase(due);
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

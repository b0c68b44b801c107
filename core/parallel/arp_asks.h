#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

// One address that a parallel sweep asks by ARP itself, from its first request until its
// deadline.
struct ArpAsk
{
    using Clock = std::chrono::steady_clock;

    in_addr target{};
    in_addr source{};        // our address, which a true reply names as its target
    int link = 0;            // the interface asked on
    std::uint64_t block = 0; // the address's place in the range
    Clock::time_point firstSent;
    Clock::time_point deadline; // its whole time-out, counted from the first request
    int requestsSent = 0;
    bool mayHaveBeenDropped = false; // its link dropped frames while it was asked
    bool answered = false;
    std::uint64_t id = 0; // given by ArpAsks
};

// The addresses asked by ARP and not yet past their deadline, in the order first asked; all
// share one time-out, so their deadlines come in that order. On a link that has shown no loss
// an address is asked once. Once a link shows loss, each address on it may be asked up to
// mostRequestsOnALossyLink times: another request goes out a retry time after the last (a few
// of its link's round trips), as long as it still falls before the deadline, and an address
// that had asked all it could before goes again at once. Where its link dropped frames while
// it was asked, its requests may have been among them: it may ask up to
// mostRequestsAfterDrops in all. At least one request always goes.
class ArpAsks
{
public:
    using Clock = ArpAsk::Clock;

    ArpAsks(int mostRequestsOnALossyLink, int mostRequestsAfterDrops)
        : mostRequests_(mostRequestsOnALossyLink), mostRequestsAfterDrops_(mostRequestsAfterDrops)
    {}

    // An address whose first request went out at ask.firstSent; the next may go retryAfter
    // later.
    void add(ArpAsk ask, Clock::duration retryAfter);

    // The first true reply for the ask came: it waits for nothing more, though it stays
    // until its deadline.
    void answer(ArpAsk &ask);

    // The ask for this address, if it is still waiting for its answer.
    ArpAsk *waitingFor(const in_addr &address);
    // The ask for this address, if it has been answered and its deadline has not passed.
    ArpAsk *answeredFor(const in_addr &address);

    // The ask whose next request is due first, if any, and when it is due.
    ArpAsk *nextRequest(Clock::time_point &due);
    // The oldest ask due for another request by now, if any.
    ArpAsk *dueForRequest(Clock::time_point now);
    // Another request for the ask went out now; the next may go retryAfter later.
    void requestSent(ArpAsk &ask, Clock::time_point now, Clock::duration retryAfter);

    // The link lost something, or is taken as lossy from the start: from now on its addresses
    // are asked as on a lossy link, and those still waiting that asked all a link without loss
    // allows are asked again at once.
    void lossSeenOn(int link, Clock::time_point now);
    bool lossy(int link) const { return lossyLinks_.contains(link); }

    // The link dropped frames that may have been requests: it is lossy, and every ask on it
    // still waiting may ask as often as after drops.
    void dropsSeenOn(int link, Clock::time_point now);

    // Drops every ask whose deadline has passed before now, handing each unanswered one to
    // timedOut.
    template <class TimedOut> void expire(Clock::time_point now, TimedOut &&timedOut)
    {
        while (!asks_.empty() && asks_.front().deadline < now) {
            if (!asks_.front().answered) {
                --unanswered_;
                timedOut(asks_.front());
            }
            byAddress_.erase(asks_.front().target.s_addr);
            unschedule(asks_.front().id);
            asks_.pop_front();
            ++firstAsk_;
        }
    }

    // When something is next due: a deadline or another request.
    Clock::time_point nextEventAt();

    bool empty() const { return asks_.empty(); }
    // Whether an address still waits for its reply or its deadline: a sweep whose asks have
    // all been answered need not wait out their deadlines.
    bool waiting() const { return unanswered_ > 0; }
    std::size_t size() const { return asks_.size(); }

private:
    ArpAsk *byId(std::uint64_t id);
    void unschedule(std::uint64_t id);
    void scheduleNext(ArpAsk &ask, Clock::time_point at);
    int allowance(const ArpAsk &ask) const;

    int mostRequests_;
    int mostRequestsAfterDrops_;
    std::deque<ArpAsk> asks_;
    std::uint64_t firstAsk_ = 0;
    std::size_t unanswered_ = 0;
    std::unordered_map<std::uint32_t, std::uint64_t> byAddress_;
    // When each further request is due, by ask, in the order due.
    std::set<std::pair<Clock::time_point, std::uint64_t>> requests_;
    std::unordered_map<std::uint64_t, Clock::time_point> dueOf_; // the entry of each ask above
    std::unordered_set<int> lossyLinks_;
};

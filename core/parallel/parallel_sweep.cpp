#include "core/parallel/parallel_sweep.h"

#include "core/lookup/mac_text.h"
#include "core/lookup/own_interfaces.h"
#include "core/lookup/route_map.h"
#include "core/lookup/route_to_host.h"
#include "core/parallel/arp_asks.h"
#include "core/parallel/arp_claims.h"
#include "core/parallel/arp_reply_rules.h"
#include "core/parallel/arp_round_trips.h"
#include "core/parallel/drop_watch.h"
#include "core/parallel/echo_window.h"
#include "core/parallel/expected_pace.h"
#include "core/parallel/name_pool.h"
#include "core/parallel/neighbour_limits.h"
#include "core/parallel/ordered_blocks.h"
#include "core/parallel/send_pacing.h"
#include "core/probe/arp_frame.h"
#include "core/probe/arp_socket.h"
#include "core/probe/host_address.h"
#include "core/probe/icmp_client.h"
#include "core/probe/icmp_packet.h"
#include "core/probe/icmp_socket.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

// An address's life in a parallel sweep, in the order of the loop in run():
//  1. Walked (advance): the next address of the range is taken, and its path chosen: asked by
//     ARP when it is on a local link that this sweep can ask itself, else echoed at once.
//  2. Asked by ARP (sendWhatMayGo, readArpReplies): a broadcast request goes out when its
//     link's bucket lets it, another a few of the link's round trips later while its deadline
//     allows, more where the link dropped frames; the first true reply gives its MAC and lets
//     its echo go. No reply by the deadline: it timed out, as the kernel's own resolution
//     would have.
//  3. Sent (sendWhatMayGo): the echo goes out when the echo bucket, and for an address whose
//     neighbour entry the kernel must resolve the neighbour budget, let it.
//  4. Answered (readArrivals) or expired: its deadline is its time-out counted from its first
//     packet; an answer brings its lookups (the name on the pool's threads). An echo that
//     expires after its link's queue dropped packets while it was in flight goes again
//     (echoTimedOut): the drop may have been its own, or the kernel's ARP request for it.
//  5. Shown (showCompleteBlocks): its block goes to the window once it is complete and every
//     block before it has gone, so the log reads as the sequential sweep's.
// Stop ends 1 to 3 at once and lets 4 and 5 run out, up to the first block that waits for its
// name or for an echo that Stop kept from going.

namespace {

using Clock = std::chrono::steady_clock;

// The socket's own lack of room, never something about the host.
bool isBackPressure(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS || error == EINVAL;
}

// A mark for the payload of one sweep's echoes, new for every sweep of the run: a reply that
// comes after its sweep ended never matches an echo of the next, though the next sweep's
// socket may get the same identifier and its sequence numbers start again at 0. The first
// mark is random, so that two runs of the program do not share theirs either.
std::uint64_t nextSweepMark()
{
    static std::atomic<std::uint64_t> next{(std::uint64_t{std::random_device{}()} << 32) |
                                           std::random_device{}()};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// A local link the sweep asks by ARP itself.
struct ArpLink
{
    ArpLink(const OwnInterface &own, double requestsPerSecond)
        : socket(own.index), pacing(Clock::now(), requestsPerSecond)
    {
        std::copy_n(own.hardware.begin(), hardware.size(), hardware.begin());
    }

    // Our card's address as it is now: it may be changed while the sweep asks.
    const HardwareAddress &currentHardware()
    {
        if (const std::optional<HardwareAddress> now = socket.hardwareAddress())
            hardware = *now;
        return hardware;
    }

    // Asks from this address of ours too: the socket's filter lets its replies in.
    void asksFrom(const in_addr &source)
    {
        if (std::ranges::any_of(sources,
                                [&](const in_addr &s) { return s.s_addr == source.s_addr; }))
            return;
        sources.push_back(source);
        socket.keepOnlyRepliesTo(sources);
    }

    ArpSocket socket;
    HardwareAddress hardware{};
    std::vector<in_addr> sources; // the addresses of ours asked from
    SendPacing pacing;            // its broadcasts' own bucket
    ArpRoundTrips roundTrips;
    // A send failed for good: the kernel resolves from then on, or, when the link went down,
    // until it is up again.
    bool failed = false;
    bool wentDown = false;
};

// The next address of the range, with what sending to it needs.
struct NextAddress
{
    std::string host;
    std::optional<in_addr> target; // nothing when the text names no address
    ArpLink *link = nullptr;       // asked by ARP on this link first
    in_addr source{};              // and from this address of ours
    bool needsNeighbourSlot = false;
    int interfaceIndex = 0; // the local link it is on, or 0 when reached through a router
};

// An echo to send: the next address's, or one whose block is made already, when its address
// answered by ARP or its echo goes again after a drop.
struct EchoToSend
{
    in_addr target{};
    std::optional<std::uint64_t> block; // nothing for the next address
    Clock::duration arpExchange{};      // from the first request to the reply
    bool needsNeighbourSlot = false;
    int interfaceIndex = 0; // the local link it leaves by, whose drops concern it
};

class ParallelSweep
{
public:
    ParallelSweep(ParallelSweepJob &job, IcmpSocket &socket)
        : job_(job), socket_(socket), walker_(job.range, job.firstIndex),
          pacing_(Clock::now(), job.echoesPerSecond), limits_(readNeighbourLimits()),
          routes_(RouteMap::read()), slots_(limits_.incompleteBudget(), limits_.incompleteLifetime),
          asks_(sweep_tuning::MostArpRequests, sweep_tuning::MostArpRequestsAfterDrops),
          drops_(sweep_tuning::DropsLookedAtEvery),
          names_(job.lookups.hostName, static_cast<bool>(job.lookups.askHost), job.startThread)
    {
        fillEchoPayload(request_);
        writeEchoPayloadMark(request_, nextSweepMark());
        expected_ = request_;
    }

    void run();

private:
    bool walking() const { return !rangeDone_ && !stopped_; }
    bool workLeft() const;
    bool stoppedAtAName() const { return stopped_ && blocks_.frontWaitsForName(); }
    bool waitsForRoom(int error, Clock::time_point now);
    void advance();
    ArpLink *arpLinkFor(int interfaceIndex, const in_addr &source);
    Clock::duration timeout() const;

    Clock::time_point sendGate(Clock::time_point now);
    Clock::time_point echoGate(bool needsNeighbourSlot) const;
    void sendWhatMayGo(Clock::time_point now);
    bool askNext(Clock::time_point now);
    bool echoNext(Clock::time_point now);
    enum class Sent
    {
        Out,
        Refused, // no room: the echo waits
        Failed,  // the block has its error line
    };
    Sent sendEcho(const EchoToSend &order);

    void readArrivals(Clock::time_point lookedAt);
    void readArpReplies(ArpLink &link, Clock::time_point lookedAt);
    void takeArpReply(ArpLink &link, const ArpSocket::Frame &frame);
    void takeAnotherClaim(const ArpReply &reply);
    void lookForArpAnswer(const EchoInFlight &echo, SweepBlock &block);
    void settleAnswer(EchoInFlight &echo, const IcmpSocket::Datagram &datagram);
    void echoTimedOut(const EchoInFlight &echo);
    void dropsSeenOn(int interfaceIndex, Clock::time_point now);
    void takeNames();
    void addressBegun();
    void showCompleteBlocks();
    void waitForWork(Clock::time_point now);
    void tellPace();

    ParallelSweepJob &job_;
    IcmpSocket &socket_;
    RangeWalker walker_;
    std::optional<NextAddress> next_;
    bool rangeDone_ = false;
    bool stopped_ = false;
    SendPacing pacing_;
    NeighbourLimits limits_;
    RouteMap routes_;
    NeighbourSlots slots_;
    // The links by interface index: nothing where the sweep cannot ask by ARP itself.
    std::map<int, std::unique_ptr<ArpLink>> links_;
    ArpAsks asks_;
    ArpClaimBook claims_;
    DropWatch drops_;
    std::map<int, Clock::time_point> lastDropsSeen_; // by link
    std::deque<EchoToSend> echoesToSend_;
    NamePool names_;
    EchoWindow window_;
    OrderedBlocks blocks_;
    std::array<std::uint8_t, EchoRequestSize> request_{};
    std::array<std::uint8_t, EchoRequestSize> expected_{}; // the request a reply is held against
    double toldPace_ = 0;
    std::optional<Clock::time_point> refusedSince_; // the next echo's first refusal
    int lastingRefusal_ = 0; // a refusal that outlasted the patience, until a send goes
    std::optional<Clock::time_point> arpRefusedSince_; // the next request's first refusal
};

Clock::duration ParallelSweep::timeout() const
{
    return std::chrono::milliseconds(std::max(job_.timeoutMs, 0));
}

// The pace the status bar counts with, that of the next address's path: its link's ARP
// rate, or the echo rate, on a link the kernel resolves slowed to the neighbour budget
// renewed once per entry lifetime.
void ParallelSweep::tellPace()
{
    if (!job_.progress)
        return;
    double pace = pacing_.rate();
    if (next_ && next_->link) {
        pace = next_->link->pacing.rate();
    } else if (next_ && next_->needsNeighbourSlot) {
        pace = parallelPace(pace, true, limits_);
    }
    if (pace != toldPace_) {
        toldPace_ = pace;
        job_.progress->setPace(pace, std::max(job_.timeoutMs, 0) / 1000.0);
    }
}

// After Stop, a block whose echo was still to go never gets one: the sweep shows what came
// before it and ends there.
bool ParallelSweep::workLeft() const
{
    if (walking() || !window_.empty() || asks_.waiting())
        return true;
    if (blocks_.empty())
        return false;
    return !(stopped_ && blocks_.front().echoToSend);
}

void ParallelSweep::run()
{
    advance();
    tellPace();
    while (workLeft()) {
        const Clock::time_point lookedAt = Clock::now();
        readArrivals(lookedAt);
        for (auto &[index, link] : links_)
            if (link) {
                readArpReplies(*link, lookedAt);
                if (link->socket.takeDrops() > 0)
                    dropsSeenOn(index, lookedAt); // what its buffer dropped may have been replies
            }
        takeNames();
        for (const int interfaceIndex : drops_.look(lookedAt))
            dropsSeenOn(interfaceIndex, lookedAt);
        window_.expire(lookedAt, [this](const EchoInFlight &echo) { echoTimedOut(echo); });
        asks_.expire(lookedAt, [this](ArpAsk &ask) { blocks_.at(ask.block).echoSettled = true; });
        claims_.forget(lookedAt);
        showCompleteBlocks();
        if (!stopped_ && !job_.running.isRaisedFor(job_.token))
            stopped_ = true; // Stop: nothing more goes out
        if (stoppedAtAName())
            return; // what follows would show only once the name came
        const Clock::time_point now = Clock::now();
        slots_.expire(now);
        pacing_.refill(now);
        for (auto &[index, link] : links_)
            if (link)
                link->pacing.refill(now);
        sendWhatMayGo(now);
        tellPace();
        if (workLeft())
            waitForWork(Clock::now());
    }
}

// Takes the next address of the range, or marks the range as gone through.
void ParallelSweep::advance()
{
    Octets address;
    if (!walker_.next(address)) {
        next_.reset();
        rangeDone_ = true;
        return;
    }
    NextAddress next;
    next.host = dottedText(address);
    next.target = parseDottedAddress(next.host);
    if (!next.target)
        next.target = resolveHost(next.host); // numbers above 255, as the sequential sweep
    if (next.target) {
        // The kernel's own answer, its rules and every route type included, as an echo would
        // meet it: an address it refuses to route goes as an echo and fails as the sequential
        // sweep's does.
        const std::optional<RouteToHost> route = findRouteToHost(*next.target);
        if (route && !route->gateway) {
            next.interfaceIndex = route->interfaceIndex;
            drops_.watch(route->interfaceIndex);
            if (route->source) {
                next.source = *route->source;
                next.link = arpLinkFor(route->interfaceIndex, *route->source);
            }
        }
        const bool onLink = route ? !route->gateway : routes_.isOnLink(*next.target);
        next.needsNeighbourSlot =
            !next.link && onLink && !limits_.resolved.contains(next.target->s_addr);
    }
    next_ = std::move(next);
}

// The link to ask an address on by ARP, opened at its first address; nothing where the
// kernel is to resolve.
ArpLink *ParallelSweep::arpLinkFor(int interfaceIndex, const in_addr &source)
{
    auto found = links_.find(interfaceIndex);
    if (found == links_.end()) {
        std::unique_ptr<ArpLink> link;
        const std::optional<OwnInterface> own = findOwnInterface(interfaceIndex);
        if (own && own->asksByArp()) {
            const double rate = job_.arpRequestsPerSecond.value_or(arpRequestRate(*own));
            try {
                link = std::make_unique<ArpLink>(*own, rate);
            } catch (const ArpSocketUnavailable &) {
                // Without CAP_NET_RAW: the kernel resolves, within the neighbour budget.
            }
        }
        found = links_.emplace(interfaceIndex, std::move(link)).first;
    }
    ArpLink *link = found->second.get();
    if (link && link->failed && link->wentDown) {
        // The kernel routes to the link again, so it is up again: it is asked again.
        const std::optional<OwnInterface> own = findOwnInterface(interfaceIndex);
        link->failed = link->wentDown = !own || !own->asksByArp();
    }
    if (!link || link->failed)
        return nullptr;
    link->asksFrom(source);
    return link;
}

// The send gate: when the next thing to send may go, at the earliest; now or before means
// at once. Both the sending and the waiting ask it.
Clock::time_point ParallelSweep::sendGate(Clock::time_point now)
{
    Clock::time_point gate = Clock::time_point::max();
    if (stopped_)
        return gate;
    if (!echoesToSend_.empty())
        gate = std::min(gate, echoGate(echoesToSend_.front().needsNeighbourSlot));
    Clock::time_point due;
    if (ArpAsk *ask = asks_.nextRequest(due))
        gate = std::min(gate, std::max(due, links_.at(ask->link)->pacing.nextSendAt()));
    if (walking() && next_ && blocks_.size() < sweep_tuning::MostBlocksOpen) {
        if (!next_->target)
            return now;
        gate = std::min(gate, next_->link ? next_->link->pacing.nextSendAt()
                                          : echoGate(next_->needsNeighbourSlot));
    }
    return gate;
}

Clock::time_point ParallelSweep::echoGate(bool needsNeighbourSlot) const
{
    const Clock::time_point paced = pacing_.nextSendAt();
    if (needsNeighbourSlot && !slots_.available())
        return std::max(paced, slots_.nextFreeAt());
    return paced;
}

// Sends whatever the gate lets go now: first the echoes of addresses that answered by ARP
// and further requests for addresses still asked, whose time-outs are running, then new
// addresses.
void ParallelSweep::sendWhatMayGo(Clock::time_point now)
{
    while (!stopped_ && !echoesToSend_.empty() &&
           echoGate(echoesToSend_.front().needsNeighbourSlot) <= now && pacing_.take()) {
        const EchoToSend &echo = echoesToSend_.front();
        if (sendEcho(echo) == Sent::Refused)
            return;
        blocks_.at(*echo.block).echoToSend = false;
        echoesToSend_.pop_front();
    }
    while (!stopped_) {
        ArpAsk *ask = asks_.dueForRequest(now);
        if (!ask)
            break;
        ArpLink &link = *links_.at(ask->link);
        if (link.failed) {
            asks_.requestSent(*ask, now, link.roundTrips.retryAfter());
            continue;
        }
        if (link.pacing.nextSendAt() > now || !link.pacing.take())
            break;
        const int error = link.socket.trySendBroadcast(
            buildArpRequest(link.currentHardware(), ask->source, ask->target));
        if (error != 0 && isBackPressure(error)) {
            link.pacing.backOff(now); // the request waits for room
            break;
        }
        // A request that failed otherwise is not repeated sooner.
        asks_.requestSent(*ask, now, link.roundTrips.retryAfter());
    }
    while (walking() && next_ && blocks_.size() < sweep_tuning::MostBlocksOpen) {
        if (!next_->target) {
            const std::uint64_t index = blocks_.add(next_->host);
            addressBegun();
            SweepBlock &block = blocks_.at(index);
            block.errorLine = errorLine(cannotResolveText(next_->host));
            block.echoSettled = true;
            advance();
            continue;
        }
        if (!(next_->link ? askNext(now) : echoNext(now)))
            return;
        advance();
    }
}

// Sends the next address's first ARP request: false when it must wait.
bool ParallelSweep::askNext(Clock::time_point now)
{
    NextAddress &next = *next_;
    if (next.link->pacing.nextSendAt() > now || !next.link->pacing.take())
        return false;
    const Clock::time_point sent = Clock::now();
    const int error = next.link->socket.trySendBroadcast(
        buildArpRequest(next.link->currentHardware(), next.source, *next.target));
    if (error != 0 && isBackPressure(error)) {
        if (!arpRefusedSince_)
            arpRefusedSince_ = sent;
        if (sent - *arpRefusedSince_ <
            std::max<Clock::duration>(sweep_tuning::ShortestPatience, timeout())) {
            next.link->pacing.backOff(sent); // the address waits for room
            return false;
        }
    }
    arpRefusedSince_.reset();
    if (error != 0) {
        // The link cannot be asked (it went down, or refuses for longer than the patience):
        // the kernel resolves from now on.
        next.link->failed = true;
        next.link->wentDown = error == ENETDOWN;
        next.link = nullptr;
        next.needsNeighbourSlot =
            routes_.isOnLink(*next.target) && !limits_.resolved.contains(next.target->s_addr);
        return echoNext(now);
    }
    ArpAsk ask;
    ask.target = *next.target;
    ask.source = next.source;
    ask.link = next.link->socket.interfaceIndex();
    ask.block = blocks_.add(next.host);
    addressBegun();
    ask.firstSent = sent;
    ask.deadline = sent + timeout();
    asks_.add(ask, next.link->roundTrips.retryAfter());
    return true;
}

// Sends the next address's echo: false when it must wait.
bool ParallelSweep::echoNext(Clock::time_point now)
{
    NextAddress &next = *next_;
    if (echoGate(next.needsNeighbourSlot) > now || !pacing_.take())
        return false;
    EchoToSend order;
    order.target = *next.target;
    order.needsNeighbourSlot = next.needsNeighbourSlot;
    order.interfaceIndex = next.interfaceIndex;
    return sendEcho(order) != Sent::Refused;
}

// Sends one echo for the order's block, or when it has none yet for the next address, whose
// block is made once the echo has gone. Its time-out and round trip count from the address's
// first packet: for an address asked by ARP, the ARP exchange is counted in, as the sequential
// sweep's echo counts the kernel's own resolution, but not the time the reply waited to be
// read, which is this program's delay and not the host's. An echo sent again counts from its
// own send.
ParallelSweep::Sent ParallelSweep::sendEcho(const EchoToSend &order)
{
    const std::uint16_t sequence = window_.nextSequence();
    writeEchoRequestHeader(request_, socket_.identifier(), sequence);
    const Clock::time_point sent = Clock::now();
    const int error = socket_.trySend(order.target, request_);
    if (error != 0 && waitsForRoom(error, sent)) {
        pacing_.backOff(sent); // the address waits for room
        return Sent::Refused;
    }
    refusedSince_.reset();
    if (error == 0)
        lastingRefusal_ = 0;
    std::optional<std::uint64_t> block = order.block;
    if (!block) {
        block = blocks_.add(next_->host);
        addressBegun();
    }
    SweepBlock &shown = blocks_.at(*block);
    if (error != 0) {
        shown.errorLine = errorLine(IcmpSocket::sendFailure(order.target, error));
        shown.echoSettled = true;
        return Sent::Failed;
    }
    EchoInFlight echo;
    echo.target = order.target;
    echo.sent = sent - order.arpExchange;
    echo.deadline = echo.sent + timeout();
    echo.block = *block;
    echo.interfaceIndex = order.interfaceIndex;
    if (order.needsNeighbourSlot)
        echo.neighbourSlot = slots_.take(sent);
    window_.add(echo);
    return Sent::Out;
}

// Whether the echo waits and tries again after the socket refused it. A lack of room passes;
// a refusal that outlasts the patience (a blackhole route refuses every send the same way)
// becomes the address's error, as the sequential sweep writes it, and the addresses after it
// that meet the same refusal get it at once, until a send goes through.
bool ParallelSweep::waitsForRoom(int error, Clock::time_point now)
{
    if (!isBackPressure(error) || error == lastingRefusal_)
        return false;
    if (!refusedSince_)
        refusedSince_ = now;
    const auto patience = std::max<Clock::duration>(sweep_tuning::ShortestPatience, timeout());
    if (now - *refusedSince_ < patience)
        return true;
    lastingRefusal_ = error;
    return false;
}

// Reads what came before lookedAt, and no more, so that a flood cannot hold the sweep here.
void ParallelSweep::readArrivals(Clock::time_point lookedAt)
{
    while (const auto datagram = socket_.receiveNow()) {
        const auto header = readEchoHeader(datagram->icmp);
        EchoInFlight *echo = header ? window_.find(header->sequence) : nullptr;
        // A time-out of 0 takes what has come by the first look after the send, as the
        // sequential sweep does.
        const bool inTime = echo && (job_.timeoutMs <= 0 || datagram->arrived <= echo->deadline);
        if (inTime && datagram->source.s_addr == echo->target.s_addr) {
            writeEchoRequestHeader(expected_, socket_.identifier(), header->sequence);
            if (answersEchoRequest(datagram->icmp, expected_, socket_.kernelChecks()))
                settleAnswer(*echo, *datagram);
        }
        if (datagram->arrived > lookedAt)
            break;
    }
}

// As readArrivals, for one link's ARP frames.
void ParallelSweep::readArpReplies(ArpLink &link, Clock::time_point lookedAt)
{
    while (const auto frame = link.socket.receiveNow()) {
        takeArpReply(link, *frame);
        if (frame->arrived > lookedAt)
            break;
    }
}

// A frame counts only as the true reply to a request still waiting (arp_reply_rules.h). The
// first counts.
void ParallelSweep::takeArpReply(ArpLink &link, const ArpSocket::Frame &frame)
{
    const std::optional<ArpReply> reply = readArpReply(frame.bytes);
    if (!reply)
        return;
    ArpAsk *ask = asks_.waitingFor(reply->sender);
    // Another card's answer to a request answered already counts by the same rules.
    ArpAsk *answered = ask ? nullptr : asks_.answeredFor(reply->sender);
    ArpAsk *judged = ask ? ask : answered;
    if (!judged || !answersAsk(frame, *reply, *judged, link.currentHardware()))
        return;
    if (answered) {
        takeAnotherClaim(*reply);
        return;
    }
    if (ask->requestsSent == 1)
        link.roundTrips.add(frame.arrived - ask->firstSent);
    asks_.answer(*ask);
    SweepBlock &block = blocks_.at(ask->block);
    block.linkMac = macText(reply->senderHardware).value_or("");
    if (!block.linkMac->empty()) {
        const std::uint64_t addresses =
            claims_.first(ask->target, ask->block, *block.linkMac, ask->deadline);
        if (job_.progress)
            job_.progress->cardAnsweredFor(addresses);
    }
    block.echoToSend = true;
    echoesToSend_.push_back(EchoToSend{ask->target, ask->block, frame.arrived - ask->firstSent,
                                       !limits_.resolved.contains(ask->target.s_addr), ask->link});
}

// A second card answered a request for an address: an address conflict. It goes into the
// address's block while that waits to be shown; once shown, the log says so at once, but once
// (as the block would have, only when the options ask for it).
void ParallelSweep::takeAnotherClaim(const ArpReply &reply)
{
    const std::optional<std::string> mac = macText(reply.senderHardware);
    if (!mac)
        return;
    const ArpClaimBook::Another another = claims_.another(reply.sender, *mac);
    if (!another.claims)
        return;
    if (!blocks_.shown(another.block)) {
        blocks_.at(another.block).found.claimedBy = another.claims->text();
    } else if (another.newConflict) {
        if (job_.options.showArpOnly.load())
            job_.queue.push(
                handover::LogLine{conflictLine(addressText(reply.sender), another.claims->text())});
        if (job_.progress)
            job_.progress->addressConflict();
    }
}

void ParallelSweep::settleAnswer(EchoInFlight &echo, const IcmpSocket::Datagram &datagram)
{
    echo.settled = true;
    if (echo.neighbourSlot)
        slots_.release(*echo.neighbourSlot);
    SweepBlock &block = blocks_.at(echo.block);
    block.echoSettled = true;
    block.reply = answeredReply(datagram.source, datagram.bytes, echo.sent, datagram.arrived);
    // Asked by ARP, the MAC is the one the reply gave; else the neighbour entry's, which is
    // fresh now and under pressure may age out within seconds.
    if (job_.options.retrieveMac.load()) {
        if (block.linkMac) {
            block.found.mac = *block.linkMac;
        } else {
            std::string mac = block.reply.SourceAddress;
            block.found.mac = job_.lookups.macAddress(mac) ? mac : "";
        }
    }
    if (job_.options.retrieveHostName.load()) {
        block.namePending = true;
        names_.ask(echo.block, block.reply.SourceAddress);
    }
}

// An echo without an answer by its deadline is silent, unless its link dropped packets while
// it was in flight: then it goes again, a few times at most (more for a host that answered
// ARP, which is known to live), at the slower pace the drops set.
// The kernel asks for an unknown neighbour a few times a second apart, so a later echo is
// sent while it still asks, or makes it ask anew once it gave up.
void ParallelSweep::echoTimedOut(const EchoInFlight &echo)
{
    SweepBlock &block = blocks_.at(echo.block);
    const int mostResends = block.linkMac ? sweep_tuning::MostResendsAfterDropsOfAHostThatAnswered
                                          : sweep_tuning::MostResendsAfterDrops;
    // A host that answered ARP lives: when the kernel's own requests for it were dropped and it
    // gave up, it throws away the echo it held without a drop to be seen, so a drop on the
    // link within a retransmission time before the echo went counts too.
    const auto lastDrops = lastDropsSeen_.find(echo.interfaceIndex);
    const bool dropsBefore = block.linkMac && lastDrops != lastDropsSeen_.end() &&
                             lastDrops->second + limits_.retransmitTime >= echo.sent;
    if ((echo.mayHaveBeenDropped || dropsBefore) && !stopped_ && block.resends < mostResends) {
        ++block.resends;
        block.echoToSend = true;
        echoesToSend_.push_back(EchoToSend{
            echo.target, echo.block, {}, echo.neighbourSlot.has_value(), echo.interfaceIndex});
        return;
    }
    block.echoSettled = true;
    lookForArpAnswer(echo, block);
}

// An echo that found no answer: its host may still have answered ARP, the sweep's own request
// or the kernel's while the echo was out. Nothing more goes to the network for it.
void ParallelSweep::lookForArpAnswer(const EchoInFlight &echo, SweepBlock &block)
{
    std::optional<std::string> mac = block.linkMac;
    if (!mac && echo.interfaceIndex != 0 && job_.lookups.arpAnswer)
        mac = job_.lookups.arpAnswer(
            block.host, std::chrono::ceil<std::chrono::milliseconds>(Clock::now() - echo.sent));
    if (!mac || mac->empty())
        return;
    block.answeredOnlyArp = true;
    block.found.mac = mac;
    if (job_.options.showArpOnly.load() && job_.options.retrieveHostName.load()) {
        block.namePending = true;
        names_.ask(echo.block, block.host);
    }
}

// A queue on the link dropped packets that no socket was told of, or the link's ARP socket
// dropped frames for want of room: the sweep slows down, as when a socket refuses a send, and
// every echo still in flight on the link may go again, every address still asked by ARP
// asked again.
void ParallelSweep::dropsSeenOn(int interfaceIndex, Clock::time_point now)
{
    lastDropsSeen_[interfaceIndex] = now;
    pacing_.backOff(now);
    if (const auto link = links_.find(interfaceIndex); link != links_.end() && link->second)
        link->second->pacing.backOff(now);
    asks_.dropsSeenOn(interfaceIndex, now);
    window_.forEachUnsettled([interfaceIndex](EchoInFlight &echo) {
        if (echo.interfaceIndex == interfaceIndex)
            echo.mayHaveBeenDropped = true;
    });
}

void ParallelSweep::takeNames()
{
    for (NamePool::Answer &answer : names_.takeAnswers()) {
        SweepBlock &block = blocks_.at(answer.first);
        block.found.name = std::move(answer.second.text);
        block.found.nameSource = answer.second.source;
        block.namePending = false;
    }
}

// An address's block is made: its echo or ARP request has gone out, or it failed to.
void ParallelSweep::addressBegun()
{
    if (job_.progress)
        job_.progress->echoSent();
}

void ParallelSweep::showCompleteBlocks()
{
    blocks_.release([this](const SweepBlock &block) {
        handOverBlock(block, job_.queue, job_.options.showArpOnly.load());
        if (!job_.progress)
            return;
        if (block.errorLine)
            job_.progress->addressFailed(*block.errorLine);
        if (block.answeredOnlyArp)
            job_.progress->addressAnsweredOnlyArp();
        if (!block.found.claimedBy.empty())
            job_.progress->addressConflict();
        job_.progress->addressDone(block.reply.ByteCount != 0);
    });
}

// Sleeps until a datagram, a frame or a name comes, a deadline passes, or the gate opens.
void ParallelSweep::waitForWork(Clock::time_point now)
{
    Clock::time_point until = now + sweep_tuning::LongestSleep;
    if (const auto deadline = window_.nextDeadline())
        until = std::min(until, *deadline + std::chrono::microseconds(1));
    until = std::min(until, asks_.nextEventAt());
    until = std::min(until, sendGate(now));
    if (names_.wakeDescriptor() < 0)
        until = std::min(until, now + sweep_tuning::NamesLookedAtEvery);
    if (!stopped_) // Stop is seen within a few milliseconds
        until = std::min(until, now + sweep_tuning::StopSeenWithin);
    if (until <= now)
        return;

    const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now);
    const timespec timeout{static_cast<time_t>(wait.count() / 1'000'000'000),
                           static_cast<long>(wait.count() % 1'000'000'000)};
    std::vector<pollfd> watched{{socket_.descriptor(), POLLIN, 0}};
    if (names_.wakeDescriptor() >= 0)
        watched.push_back({names_.wakeDescriptor(), POLLIN, 0});
    for (const auto &[index, link] : links_)
        if (link)
            watched.push_back({link->socket.descriptor(), POLLIN, 0});
    ppoll(watched.data(), watched.size(), &timeout, nullptr);
}

} // namespace

int ParallelSweepThreadProc(ParallelSweepJob job)
{
    if (job.progress)
        job.progress->begin();
    std::optional<IcmpSocket> socket;
    handover::SweepEnd how = handover::SweepEnd::CouldNotSend;
    try {
        socket.emplace(job.socketKind);
    } catch (const IcmpSocketUnavailable &error) {
        // As the sequential sweep: the first address's line, the reason, and the end.
        Octets first;
        if (RangeWalker(job.range, job.firstIndex).next(first)) {
            job.queue.push(handover::LogLine{
                sendingLine(static_cast<int>(EchoRequestSize), dottedText(first))});
            job.queue.push(handover::LogLine{errorLine(error.what())});
        }
        if (job.progress)
            job.progress->cannotSend(errorLine(error.what()), error.reason());
    }
    if (socket) {
        socket->requestReceiveBuffer(sweep_tuning::EchoReceiveBuffer);
        socket->reportDrops(); // a dropped echo waits and goes again, never counts as silent
        try {
            ParallelSweep(job, *socket).run();
            how = handover::SweepEnd::WentThrough;
        } catch (const IcmpError &error) {
            // The socket broke: every address after would fail the same way.
            how = handover::SweepEnd::SocketBroke;
            if (job.progress)
                job.progress->cannotSend(errorLine(error.what()));
            job.queue.push(handover::LogLine{errorLine(error.what())});
        } catch (const std::system_error &error) {
            // No thread for the names: the sweep ends as when its socket cannot be had.
            job.queue.push(handover::LogLine{errorLine(error.code().message())});
        }
    }
    if (job.progress)
        job.progress->finish();
    if (job.running.lowerIfStill(job.token))
        job.queue.push(handover::SweepEnded{how});
    return 0;
}

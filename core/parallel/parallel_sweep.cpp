#include "core/parallel/parallel_sweep.h"

#include "core/lookup/route_map.h"
#include "core/parallel/address_path.h"
#include "core/parallel/arp_path.h"
#include "core/parallel/drop_watch.h"
#include "core/parallel/echo_window.h"
#include "core/parallel/expected_pace.h"
#include "core/parallel/name_pool.h"
#include "core/parallel/neighbour_limits.h"
#include "core/parallel/neighbour_slots.h"
#include "core/parallel/ordered_blocks.h"
#include "core/parallel/refusal_patience.h"
#include "core/parallel/send_pacing.h"
#include "core/probe/host_address.h"
#include "core/probe/icmp_client.h"
#include "core/probe/icmp_packet.h"
#include "core/probe/icmp_socket.h"
#include "core/sweep/worker_span.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

// An address's life in a parallel sweep, in the order of the loop in run():
//  1. Walked (advance): the next address of the range is taken, and its path chosen
//     (address_path.h): asked by ARP when it is on a local link that this sweep can ask
//     itself, else echoed at once.
//  2. Asked by ARP (askNext, sendWhatMayGo, the ARP path of arp_path.h): a broadcast request
//     goes out when its link's bucket lets it; on a link that has shown loss another a few of
//     the link's round trips later while its deadline allows, more where the link dropped
//     frames (sweep_tuning.h); the first true reply
//     gives its MAC and lets its echo go. No reply by the deadline: it timed out, as the
//     kernel's own resolution would have.
//  3. Sent (sendWhatMayGo): the echo goes out when the echo bucket, and for an address whose
//     neighbour entry the kernel must resolve the neighbour budget, let it; an address that
//     answered ARP gets it straight to the card that answered (trySendEcho).
//  4. Answered (readArrivals) or expired: its deadline is its time-out counted from its first
//     packet; an answer brings its lookups (the name on the pool's threads). An echo that
//     expires after its link's queue dropped packets while it was in flight goes again
//     (echoTimedOut): the drop may have been its echo or its reply, or, where it went the
//     kernel's way, the kernel's ARP request for it.
//  5. Shown (showCompleteBlocks): its block goes to the window once it is complete and every
//     block before it has gone, so the log reads as the sequential sweep's.
// Stop ends 1 to 3 at once and lets 4 and 5 run out, up to the first block that waits for its
// name or for an echo that Stop kept from going.

namespace {

using Clock = std::chrono::steady_clock;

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

// The next address of the range, with what sending to it needs.
struct NextAddress
{
    std::string host;
    std::optional<in_addr> target; // nothing when the text names no address
    AddressPath path;
    ArpLink *link = nullptr; // asked by ARP on this link first
    in_addr source{};        // and from this address of ours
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
    int interfaceIndex = 0;            // the local link it leaves by, whose drops concern it
    std::optional<AnsweringCard> card; // the card that answered its ARP request
};

class ParallelSweep
{
public:
    ParallelSweep(ParallelSweepJob &job, IcmpSocket &socket)
        : job_(job), socket_(socket), walker_(job.range, job.firstIndex),
          pacing_(Clock::now(), job.echoesPerSecond), limits_(readNeighbourLimits()),
          routes_(RouteMap::read()), slots_(limits_.incompleteBudget(), limits_.incompleteLifetime),
          drops_(sweep_tuning::DropsLookedAtEvery),
          names_(job.lookups.hostName, static_cast<bool>(job.lookups.askHost), job.startThread),
          arp_(job, blocks_, timeout(), patience()), refusals_(patience())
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
    void advance();
    Clock::duration timeout() const;
    Clock::duration patience() const;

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
    int trySendEcho(const EchoToSend &order, std::uint16_t sequence);

    void readArrivals(Clock::time_point lookedAt);
    void arpAnswered(const ArpPath::Answer &answer);
    void lookForArpAnswer(const EchoInFlight &echo, SweepBlock &block);
    void settleAnswer(EchoInFlight &echo, const IcmpSocket::Datagram &datagram);
    void echoTimedOut(const EchoInFlight &echo);
    void dropsSeenOn(int interfaceIndex, Clock::time_point now, bool queueFull);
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
    DropWatch drops_;
    std::map<int, Clock::time_point> lastDropsSeen_; // by link
    std::deque<EchoToSend> echoesToSend_;
    NamePool names_;
    EchoWindow window_;
    OrderedBlocks blocks_;
    ArpPath arp_; // the addresses asked by ARP, writing into their blocks
    std::array<std::uint8_t, EchoRequestSize> request_{};
    std::array<std::uint8_t, EchoRequestSize> expected_{}; // the request a reply is held against
    double toldPace_ = 0;
    RefusalPatience refusals_; // for the next echo
};

Clock::duration ParallelSweep::timeout() const
{
    return std::chrono::milliseconds(std::max(job_.timeoutMs, 0));
}

// A full queue or neighbour table drains well within it; the echo's time-out lengthens it.
Clock::duration ParallelSweep::patience() const
{
    return std::max<Clock::duration>(sweep_tuning::ShortestPatience, timeout());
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
    if (walking() || !window_.empty() || arp_.waiting())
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
        arp_.readReplies(
            lookedAt, [this](const ArpPath::Answer &answer) { arpAnswered(answer); },
            [this, lookedAt](int interfaceIndex) { dropsSeenOn(interfaceIndex, lookedAt, true); });
        takeNames();
        for (const DropWatch::Rise &rise : drops_.look(lookedAt))
            dropsSeenOn(rise.interfaceIndex, lookedAt, rise.queueFull);
        window_.expire(lookedAt, [this](const EchoInFlight &echo) { echoTimedOut(echo); });
        arp_.expire(lookedAt);
        showCompleteBlocks();
        if (!stopped_ && !job_.running.isRaisedFor(job_.token))
            stopped_ = true; // Stop: nothing more goes out
        if (stopped_)
            arp_.settleHeld(); // nor is anything asked again
        if (stoppedAtAName())
            return; // what follows would show only once the name came
        const Clock::time_point now = Clock::now();
        slots_.expire(now);
        pacing_.refill(now);
        arp_.refill(now);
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
    // An address the kernel refuses to route, or no echo may go to, goes as an echo and fails
    // as the sequential sweep's does; it is never asked by ARP.
    if (next.target && isEchoDestination(*next.target)) {
        next.path = choosePath(*next.target, kernelRoute(*next.target, routes_),
                               [&](int interfaceIndex, const in_addr &source) {
                                   next.source = source;
                                   next.link = arp_.linkFor(interfaceIndex, source);
                                   return next.link != nullptr;
                               });
        if (next.path.route.link) {
            next.interfaceIndex = next.path.route.link->interfaceIndex;
            drops_.watch(next.interfaceIndex);
        }
        next.needsNeighbourSlot = next.path.needsNeighbourSlot(limits_);
    }
    next_ = std::move(next);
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
    gate = std::min(gate, arp_.nextRequestAt());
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
    if (!stopped_)
        arp_.sendDueRequests(now);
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
    const ArpPath::FirstRequest asked =
        arp_.askFirst(*next.link, next.source, *next.target, now, [this, &next] {
            const std::uint64_t index = blocks_.add(next.host);
            addressBegun();
            return index;
        });
    if (asked == ArpPath::FirstRequest::Waits)
        return false;
    if (asked == ArpPath::FirstRequest::LinkFailed) {
        // The kernel resolves from now on.
        next.link = nullptr;
        next.path.askedByArp = false;
        next.needsNeighbourSlot = next.path.needsNeighbourSlot(limits_);
        return echoNext(now);
    }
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
    const int error = trySendEcho(order, sequence);
    // A refusal that outlasts the patience becomes the address's error, as the sequential
    // sweep writes it.
    if (error != 0 && refusals_.waitsForRoom(error, sent)) {
        pacing_.backOff(sent); // the address waits for room
        return Sent::Refused;
    }
    refusals_.settled(error);
    std::optional<std::uint64_t> block = order.block;
    if (!block) {
        block = blocks_.add(next_->host);
        addressBegun();
    }
    SweepBlock &shown = blocks_.at(*block);
    if (error != 0) {
        shown.errorLine = errorLine(IcmpSocket::sendFailure(order.target, error));
        shown.echoSettled = true;
        if (shown.linkMac)
            arp_.echoSettled(order.interfaceIndex);
        return Sent::Failed;
    }
    EchoInFlight echo;
    echo.target = order.target;
    echo.sent = sent - order.arpExchange;
    if (!shown.firstSent)
        shown.firstSent = echo.sent;
    echo.deadline = echo.sent + timeout();
    echo.block = *block;
    echo.interfaceIndex = order.interfaceIndex;
    echo.card = order.card;
    if (order.needsNeighbourSlot)
        echo.neighbourSlot = slots_.take(sent);
    window_.add(echo);
    return Sent::Out;
}

// An address that answered the sweep's own ARP request gets its echo straight to the card that
// answered, in a frame of our own: the kernel need not resolve the address again through the
// same link (where a lossy link loses its requests too) and keeps no entry for it. A frame that
// cannot go (the link went down) goes the kernel's way, which says why as the sequential sweep
// does.
int ParallelSweep::trySendEcho(const EchoToSend &order, std::uint16_t sequence)
{
    if (order.card) {
        const auto datagram = echoDatagram(order.card->asker, order.target, request_, sequence);
        const int error =
            arp_.trySendStraight(order.interfaceIndex, order.card->hardware, datagram);
        if (error == 0 || isBackPressure(error))
            return error;
    }
    return socket_.trySend(order.target, request_);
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

// The address answered by ARP: its echo goes next, before new addresses.
void ParallelSweep::arpAnswered(const ArpPath::Answer &answer)
{
    blocks_.at(answer.block).echoToSend = true;
    echoesToSend_.push_back(
        EchoToSend{answer.target, answer.block, answer.exchange, false, answer.link, answer.card});
}

void ParallelSweep::settleAnswer(EchoInFlight &echo, const IcmpSocket::Datagram &datagram)
{
    echo.settled = true;
    if (echo.neighbourSlot)
        slots_.release(*echo.neighbourSlot);
    SweepBlock &block = blocks_.at(echo.block);
    block.echoSettled = true;
    if (block.linkMac) {
        if (block.resends > 0)
            arp_.lossSeenOn(echo.interfaceIndex, Clock::now()); // an earlier echo or reply was lost
        arp_.echoSettled(echo.interfaceIndex);
    }
    block.reply = answeredReply(datagram.source, datagram.bytes, echo.sent, datagram.arrived);
    // Asked by ARP, the MAC is the one the reply gave; else the neighbour entry's, which is
    // fresh now and under pressure may age out within seconds.
    if (job_.options.retrieveMac.load()) {
        if (block.linkMac) {
            block.found.mac = *block.linkMac;
        } else {
            std::string mac = block.reply.sourceAddress;
            block.found.mac = job_.lookups.macAddress(mac) ? mac : "";
        }
    }
    if (job_.options.retrieveHostName.load()) {
        block.namePending = true;
        // Heard only from the card the sweep found for it, where it found one.
        names_.ask(echo.block, block.reply.sourceAddress,
                   block.linkMac ? *block.linkMac : block.found.mac.value_or(""));
    }
}

// An echo without an answer by its deadline is silent, unless its link dropped packets while
// it was in flight: then it goes again, a few times at most (more for a host that answered
// ARP, which is known to live), at the slower pace the drops set. A host that answered ARP
// gets one echo more without drops too: an answer to it shows a link that loses unseen.
// The echo goes again the way the first went: straight to the card that answered ARP, or the
// kernel's way.
void ParallelSweep::echoTimedOut(const EchoInFlight &echo)
{
    SweepBlock &block = blocks_.at(echo.block);
    const int mostResends = block.linkMac ? sweep_tuning::MostResendsAfterDropsOfAHostThatAnswered
                                          : sweep_tuning::MostResendsAfterDrops;
    // A host that answered ARP lives, so a drop on the link within a retransmission time before
    // its echo went counts too: where the echo could not go straight to the card and went the
    // kernel's way, the kernel's own requests for it may have been dropped, and a kernel that
    // gave up throws away the echo it held without a drop to be seen.
    const auto lastDrops = lastDropsSeen_.find(echo.interfaceIndex);
    const bool dropsBefore = block.linkMac && lastDrops != lastDropsSeen_.end() &&
                             lastDrops->second + limits_.retransmitTime >= echo.sent;
    const bool mayGoAgain =
        echo.mayHaveBeenDropped || dropsBefore
            ? block.resends < mostResends
            : block.linkMac && block.resends < sweep_tuning::ResendsOfAHostThatAnsweredWithoutDrops;
    if (mayGoAgain && !stopped_) {
        ++block.resends;
        block.echoToSend = true;
        echoesToSend_.push_back(EchoToSend{echo.target,
                                           echo.block,
                                           {},
                                           echo.neighbourSlot.has_value(),
                                           echo.interfaceIndex,
                                           echo.card});
        return;
    }
    block.echoSettled = true;
    if (block.linkMac)
        arp_.echoSettled(echo.interfaceIndex);
    lookForArpAnswer(echo, block);
}

// An echo that found no answer: its host may still have answered ARP, the sweep's own request
// or the kernel's while the echo was out. Nothing more goes to the network for it.
void ParallelSweep::lookForArpAnswer(const EchoInFlight &echo, SweepBlock &block)
{
    std::optional<std::string> mac = block.linkMac;
    if (!mac && echo.interfaceIndex != 0 && job_.lookups.arpAnswer)
        mac = job_.lookups.arpAnswer(block.host,
                                     std::chrono::ceil<std::chrono::milliseconds>(
                                         Clock::now() - block.firstSent.value_or(echo.sent)));
    if (!mac || mac->empty())
        return;
    block.answeredOnlyArp = true;
    block.found.mac = mac;
    if (job_.options.showArpOnly.load() && job_.options.retrieveHostName.load()) {
        block.namePending = true;
        names_.ask(echo.block, block.host, *mac);
    }
}

// A queue on the link dropped packets that no socket was told of, or the link's ARP socket
// dropped frames for want of room: every echo still in flight on the link may go again, every
// address still asked by ARP asked again. Where a queue was full, the sweep also slows down,
// as when a socket refuses a send; drops at random do not slow it (sweep_tuning.h).
void ParallelSweep::dropsSeenOn(int interfaceIndex, Clock::time_point now, bool queueFull)
{
    lastDropsSeen_[interfaceIndex] = now;
    if (queueFull)
        pacing_.backOff(now);
    arp_.dropsSeenOn(interfaceIndex, now, queueFull);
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
        job_.progress->addressDone(block.reply.byteCount != 0);
    });
}

// Sleeps until a datagram, a frame or a name comes, a deadline passes, or the gate opens.
void ParallelSweep::waitForWork(Clock::time_point now)
{
    Clock::time_point until = now + sweep_tuning::LongestSleep;
    if (const auto deadline = window_.nextDeadline())
        until = std::min(until, *deadline + std::chrono::microseconds(1));
    until = std::min(until, arp_.nextEventAt());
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
    arp_.watch(watched);
    ppoll(watched.data(), watched.size(), &timeout, nullptr);
}

} // namespace

int runParallelSweep(ParallelSweepJob job)
{
    WorkerSpan span(job.running, job.token, job.queue, job.progress);
    std::optional<IcmpSocket> socket;
    try {
        socket.emplace(job.socketKind);
    } catch (const IcmpSocketUnavailable &error) {
        // As the sequential sweep: the first address's line, the reason, and the end.
        Octets first;
        if (RangeWalker(job.range, job.firstIndex).next(first))
            job.queue.push(handover::LogLine{
                sendingLine(static_cast<int>(EchoRequestSize), dottedText(first))});
        span.cannotSend(errorLine(error.what()), handover::SweepEnd::CouldNotSend, error.reason());
        return 0;
    }
    socket->requestReceiveBuffer(sweep_tuning::EchoReceiveBuffer);
    socket->reportDrops(); // a dropped echo waits and goes again, never counts as silent
    try {
        ParallelSweep(job, *socket).run();
    } catch (const IcmpError &error) {
        // The socket broke: every address after would fail the same way.
        span.cannotSend(errorLine(error.what()), handover::SweepEnd::SocketBroke);
    } catch (const std::system_error &error) {
        // No thread for the names: the sweep ends as when its socket cannot be had.
        job.queue.push(handover::LogLine{errorLine(error.code().message())});
        span.endsAs(handover::SweepEnd::CouldNotSend);
    }
    return 0;
}

#include "core/parallel/parallel_sweep.h"

#include "core/parallel/echo_window.h"
#include "core/parallel/name_pool.h"
#include "core/parallel/neighbour_limits.h"
#include "core/parallel/ordered_blocks.h"
#include "core/parallel/send_pacing.h"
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
#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t RequestSize = 56;
constexpr int ReceiveBufferWanted = 1 << 20; // holds a burst of thousands of replies
// The addresses sent and not yet shown, at most: bounds the memory a sweep holds besides the
// log and the table, also while a slow name holds up the blocks behind it. It stays well
// below the 65,536 sequence numbers, so no two echoes in flight share one.
constexpr std::size_t MostBlocksOpen = 16384;
// How long one address waits, at the least, for a socket that refuses it for lack of room
// before the refusal counts as its answer: a full queue or neighbour table drains well
// within it. The echo's time-out lengthens it.
constexpr std::chrono::seconds ShortestPatience{1};

std::string errorLine(const std::string &what)
{
    return "ICMP: Error: " + what;
}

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

std::uint32_t wholeMilliseconds(Clock::duration elapsed)
{
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// The next address of the range, with what sending to it needs.
struct NextAddress
{
    std::string host;
    std::optional<in_addr> target; // nothing when the text names no address
    bool needsNeighbourSlot = false;
};

class ParallelSweep
{
public:
    ParallelSweep(ParallelSweepJob &job, IcmpSocket &socket)
        : job_(job), socket_(socket), walker_(job.range),
          pacing_(Clock::now(), job.echoesPerSecond), limits_(readNeighbourLimits()),
          routes_(RouteMap::read()), slots_(limits_.incompleteBudget(), limits_.incompleteLifetime),
          names_(job.lookups.hostName, job.startThread)
    {
        fillEchoPayload(request_);
        const std::uint64_t mark = nextSweepMark();
        writeEchoPayloadMark(request_, mark);
        expected_ = request_;
    }

    void run();

private:
    bool sending() const { return !finishedSending_; }
    bool stoppedAtAName() const { return stopped_ && blocks_.frontWaitsForName(); }
    void advance();
    void sendWhatMayGo();
    void readArrivals(Clock::time_point lookedAt);
    void settleAnswer(EchoInFlight &echo, const IcmpSocket::Datagram &datagram);
    void takeNames();
    void showCompleteBlocks();
    void waitForWork(Clock::time_point now);
    void tellPace();
    bool waitsForRoom(int error, Clock::time_point now);

    ParallelSweepJob &job_;
    IcmpSocket &socket_;
    RangeWalker walker_;
    std::optional<NextAddress> next_;
    bool finishedSending_ = false;
    bool stopped_ = false;
    SendPacing pacing_;
    NeighbourLimits limits_;
    RouteMap routes_;
    NeighbourSlots slots_;
    NamePool names_;
    EchoWindow window_;
    OrderedBlocks blocks_;
    std::array<std::uint8_t, RequestSize> request_{};
    std::array<std::uint8_t, RequestSize> expected_{}; // the request a reply is held against
    double toldPace_ = 0;
    std::optional<Clock::time_point> refusedSince_; // the next address's first refusal
    int lastingRefusal_ = 0; // a refusal that outlasted the patience, until a send goes
};

// The pace the status bar counts with: the rate, or on a local link the neighbour budget
// renewed once per entry lifetime, whichever is slower.
void ParallelSweep::tellPace()
{
    if (!job_.progress)
        return;
    double pace = pacing_.rate();
    if (next_ && next_->needsNeighbourSlot) {
        const double lifetime = std::chrono::duration<double>(limits_.incompleteLifetime).count();
        pace = std::min(pace, static_cast<double>(limits_.incompleteBudget()) / lifetime);
    }
    if (pace != toldPace_) {
        toldPace_ = pace;
        job_.progress->setPace(pace, std::max(job_.timeoutMs, 0) / 1000.0);
    }
}

void ParallelSweep::run()
{
    advance();
    tellPace();
    while (sending() || !window_.empty() || !blocks_.empty()) {
        const Clock::time_point lookedAt = Clock::now();
        readArrivals(lookedAt);
        takeNames();
        window_.expire(lookedAt,
                       [this](EchoInFlight &echo) { blocks_.at(echo.block).echoSettled = true; });
        showCompleteBlocks();
        if (!stopped_ && !job_.running.isRaisedFor(job_.token))
            finishedSending_ = stopped_ = true; // Stop: nothing more goes out
        if (stoppedAtAName())
            return; // what follows would show only once the name came
        const Clock::time_point now = Clock::now();
        slots_.expire(now);
        pacing_.refill(now);
        sendWhatMayGo();
        tellPace();
        if (sending() || !window_.empty() || !blocks_.empty())
            waitForWork(Clock::now());
    }
}

// Takes the next address of the range, or marks the range as gone through.
void ParallelSweep::advance()
{
    Octets address;
    if (!walker_.next(address)) {
        next_.reset();
        finishedSending_ = true;
        return;
    }
    NextAddress next;
    next.host = dottedText(address);
    next.target = parseDottedAddress(next.host);
    if (!next.target)
        next.target = resolveHost(next.host); // numbers above 255, as the sequential sweep
    if (next.target)
        next.needsNeighbourSlot =
            routes_.isOnLink(*next.target) && !limits_.resolved.contains(next.target->s_addr);
    next_ = std::move(next);
}

void ParallelSweep::sendWhatMayGo()
{
    while (sending() && next_ && blocks_.size() < MostBlocksOpen) {
        NextAddress &next = *next_;
        if (!next.target) {
            const std::uint64_t index = blocks_.add(next.host);
            SweepBlock &block = blocks_.at(index);
            block.errorLine = errorLine(cannotResolveText(next.host));
            block.echoSettled = true;
            advance();
            continue;
        }
        if (next.needsNeighbourSlot && !slots_.available())
            return;
        if (!pacing_.take())
            return;

        const std::uint16_t sequence = window_.nextSequence();
        writeEchoRequestHeader(request_, socket_.identifier(), sequence);
        const Clock::time_point sent = Clock::now();
        const int error = socket_.trySend(*next.target, request_);
        if (error != 0 && waitsForRoom(error, sent)) {
            pacing_.backOff(sent); // the address waits for room
            tellPace();
            return;
        }
        refusedSince_.reset();
        if (error == 0)
            lastingRefusal_ = 0;
        const std::uint64_t index = blocks_.add(next.host);
        SweepBlock &block = blocks_.at(index);
        if (error != 0) {
            block.errorLine = errorLine(IcmpSocket::sendFailure(*next.target, error));
            block.echoSettled = true;
        } else {
            EchoInFlight echo;
            echo.target = *next.target;
            echo.sent = sent;
            echo.deadline = sent + std::chrono::milliseconds(std::max(job_.timeoutMs, 0));
            echo.block = index;
            if (next.needsNeighbourSlot)
                echo.neighbourSlot = slots_.take(sent);
            window_.add(echo);
        }
        advance();
    }
}

// Whether the next address waits and tries again after the socket refused it. A lack of room
// passes; a refusal that outlasts the patience (a blackhole route refuses every send the same
// way) becomes the address's error, as the sequential sweep writes it, and the addresses
// after it that meet the same refusal get it at once, until a send goes through.
bool ParallelSweep::waitsForRoom(int error, Clock::time_point now)
{
    if (!isBackPressure(error) || error == lastingRefusal_)
        return false;
    if (!refusedSince_)
        refusedSince_ = now;
    const auto patience = std::max<Clock::duration>(
        ShortestPatience, std::chrono::milliseconds(std::max(job_.timeoutMs, 0)));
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

void ParallelSweep::settleAnswer(EchoInFlight &echo, const IcmpSocket::Datagram &datagram)
{
    echo.settled = true;
    if (echo.neighbourSlot)
        slots_.release(*echo.neighbourSlot);
    SweepBlock &block = blocks_.at(echo.block);
    block.echoSettled = true;
    block.reply.ByteCount = datagram.bytes;
    block.reply.SourceAddress = addressText(datagram.source);
    block.reply.MsgType = IcmpEchoReply;
    block.reply.RoundTripTime = wholeMilliseconds(datagram.arrived - echo.sent);
    // The neighbour entry is fresh now; under pressure it may age out within seconds.
    if (job_.options.retrieveMac.load()) {
        block.mac = block.reply.SourceAddress;
        block.macFound = job_.lookups.macAddress(block.mac);
    }
    if (job_.options.retrieveHostName.load()) {
        block.namePending = true;
        names_.ask(echo.block, block.reply.SourceAddress);
    }
}

void ParallelSweep::takeNames()
{
    for (NamePool::Answer &answer : names_.takeAnswers()) {
        SweepBlock &block = blocks_.at(answer.first);
        block.name = std::move(answer.second);
        block.namePending = false;
    }
}

void ParallelSweep::showCompleteBlocks()
{
    blocks_.release([this](const SweepBlock &block) {
        handOverBlock(block, static_cast<int>(RequestSize), job_.options, job_.queue);
        if (job_.progress)
            job_.progress->addressDone(block.reply.ByteCount != 0);
    });
}

// Sleeps until a datagram or a name comes, the oldest echo's deadline passes, or the next
// echo may go.
void ParallelSweep::waitForWork(Clock::time_point now)
{
    Clock::time_point until = now + std::chrono::milliseconds(100);
    if (const auto deadline = window_.nextDeadline())
        until = std::min(until, *deadline + std::chrono::microseconds(1));
    if (sending() && next_ && blocks_.size() < MostBlocksOpen) {
        if (next_->needsNeighbourSlot && !slots_.available())
            until = std::min(until, slots_.nextFreeAt());
        else
            until = std::min(until, pacing_.nextSendAt());
    }
    if (names_.wakeDescriptor() < 0)
        until = std::min(until, now + std::chrono::milliseconds(5));
    if (!stopped_) // Stop is seen within a few milliseconds
        until = std::min(until, now + std::chrono::milliseconds(20));
    if (until <= now)
        return;

    const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now);
    const timespec timeout{static_cast<time_t>(wait.count() / 1'000'000'000),
                           static_cast<long>(wait.count() % 1'000'000'000)};
    std::array<pollfd, 2> watched{
        {{socket_.descriptor(), POLLIN, 0}, {names_.wakeDescriptor(), POLLIN, 0}}};
    ppoll(watched.data(), names_.wakeDescriptor() < 0 ? 1 : 2, &timeout, nullptr);
}

} // namespace

int ParallelSweepThreadProc(ParallelSweepJob job)
{
    if (job.progress)
        job.progress->begin();
    std::optional<IcmpSocket> socket;
    try {
        socket.emplace(job.socketKind);
    } catch (const IcmpSocketUnavailable &error) {
        // As the sequential sweep: the first address's line, the reason, and the end.
        Octets first;
        if (RangeWalker(job.range).next(first)) {
            job.queue.push(handover::LogLine{sendingLine(RequestSize, dottedText(first))});
            job.queue.push(handover::LogLine{errorLine(error.what())});
        }
        if (job.progress)
            job.progress->cannotSend(errorLine(error.what()));
    }
    if (socket) {
        socket->requestReceiveBuffer(ReceiveBufferWanted);
        socket->reportDrops(); // a dropped echo waits and goes again, never counts as silent
        try {
            ParallelSweep(job, *socket).run();
        } catch (const IcmpError &error) {
            // The socket broke: every address after would fail the same way.
            job.queue.push(handover::LogLine{errorLine(error.what())});
        } catch (const std::system_error &error) {
            // No thread for the names: the sweep ends as when its socket cannot be had.
            job.queue.push(handover::LogLine{errorLine(error.code().message())});
        }
    }
    if (job.progress)
        job.progress->finish();
    if (job.running.lowerIfStill(job.token))
        job.queue.push(handover::SweepEnded{job.token});
    return 0;
}

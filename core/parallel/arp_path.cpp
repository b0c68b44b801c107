#include "core/parallel/arp_path.h"

#include "core/lookup/mac_text.h"
#include "core/parallel/address_path.h"
#include "core/parallel/arp_reply_rules.h"
#include "core/parallel/expected_pace.h"
#include "core/parallel/sweep_tuning.h"
#include "core/probe/host_address.h"
#include "core/sweep/reply_handling.h"

#include <algorithm>
#include <cerrno>
#include <string>

ArpPath::ArpPath(const ParallelSweepJob &job, OrderedBlocks &blocks, Clock::duration timeout,
                 Clock::duration patience)
    : job_(job), blocks_(blocks), timeout_(timeout), patience_(patience),
      asks_(sweep_tuning::ArpRequestsOnALossyLink,
            sweep_tuning::mostArpRequestsAfterDrops(
                std::chrono::ceil<std::chrono::milliseconds>(timeout)))
{}

ArpLink *ArpPath::linkFor(int interfaceIndex, const in_addr &source)
{
    auto found = links_.find(interfaceIndex);
    if (found == links_.end()) {
        std::unique_ptr<ArpLink> link;
        if (const std::optional<OwnInterface> own = arpInterface(interfaceIndex)) {
            const double rate = std::min(job_.arpRequestsPerSecond.value_or(arpRequestRate(*own)),
                                         arpRequestRate(*own));
            try {
                link = std::make_unique<ArpLink>(*own, rate, patience_);
                if (own->isWireless())
                    asks_.lossSeenOn(interfaceIndex, Clock::now()); // loses broadcasts often
            } catch (const ArpSocketUnavailable &) {
                // Without CAP_NET_RAW: the kernel resolves, within the neighbour budget.
            }
        }
        found = links_.emplace(interfaceIndex, std::move(link)).first;
    }
    ArpLink *link = found->second.get();
    if (link && link->failed && link->wentDown) {
        // The kernel routes to the link again, so it is up again: it is asked again.
        link->failed = link->wentDown = !arpInterface(interfaceIndex);
    }
    if (!link || link->failed)
        return nullptr;
    link->asksFrom(source);
    return link;
}

ArpPath::FirstRequest ArpPath::askFirst(ArpLink &link, const in_addr &source, const in_addr &target,
                                        Clock::time_point now,
                                        const std::function<std::uint64_t()> &makeBlock)
{
    if (link.pacing.nextSendAt() > now || !link.pacing.take())
        return FirstRequest::Waits;
    const Clock::time_point sent = Clock::now();
    const int error =
        link.socket.trySendBroadcast(buildArpRequest(link.currentHardware(), source, target));
    if (error != 0 && link.refusals.waitsForRoom(error, sent)) {
        link.pacing.backOff(sent); // the address waits for room
        return FirstRequest::Waits;
    }
    link.refusals.settled(error);
    if (error != 0) {
        // The link cannot be asked (it went down, or refuses for longer than the patience):
        // the kernel resolves from now on.
        link.failed = true;
        link.wentDown = error == ENETDOWN;
        return FirstRequest::LinkFailed;
    }
    ArpAsk ask;
    ask.target = target;
    ask.source = source;
    ask.link = link.socket.interfaceIndex();
    ask.block = makeBlock();
    ask.firstSent = sent;
    ask.deadline = sent + timeout_;
    asks_.add(ask, link.roundTrips.retryAfter());
    return FirstRequest::Sent;
}

void ArpPath::sendDueRequests(Clock::time_point now)
{
    while (ArpAsk *ask = asks_.dueForRequest(now)) {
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
}

void ArpPath::readReplies(Clock::time_point lookedAt, const Answered &answered,
                          const std::function<void(int interfaceIndex)> &dropsSeen)
{
    for (auto &[index, link] : links_) {
        if (!link)
            continue;
        while (const auto frame = link->socket.receiveNow()) {
            takeReply(*link, *frame, answered);
            if (frame->arrived > lookedAt)
                break;
        }
        if (link->socket.takeDrops() > 0)
            dropsSeen(index); // what its buffer dropped may have been replies
    }
}

// A frame counts only as the true reply to a request still waiting (arp_reply_rules.h). The
// first counts.
void ArpPath::takeReply(ArpLink &link, const ArpSocket::Frame &frame, const Answered &echoMayGo)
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
    ++echoesAwaited_[ask->link];
    SweepBlock &block = blocks_.at(ask->block);
    block.linkMac = macText(reply->senderHardware).value_or("");
    if (!block.linkMac->empty()) {
        const std::uint64_t addresses =
            claims_.first(ask->target, ask->block, *block.linkMac, ask->deadline);
        if (job_.progress)
            job_.progress->cardAnsweredFor(addresses);
    }
    echoMayGo(Answer{ask->target, ask->block, frame.arrived - ask->firstSent, ask->link,
                     AnsweringCard{reply->senderHardware, ask->source}});
}

int ArpPath::trySendStraight(int interfaceIndex, const HardwareAddress &card,
                             std::span<const std::uint8_t> datagram)
{
    const auto link = links_.find(interfaceIndex);
    if (link == links_.end() || !link->second)
        return ENODEV;
    return link->second->socket.trySendIpv4To(card, datagram);
}

// A second card answered a request for an address: an address conflict. It goes into the
// address's block while that waits to be shown; once shown, the log says so at once, but once
// (as the block would have, only when the options ask for it).
void ArpPath::takeAnotherClaim(const ArpReply &reply)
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

// An address asked once on a link that has shown no loss is silent, unless a host there that
// answered ARP still waits for its echo: an answer to its later echo would show loss, and then
// the address is asked again. Till then its block waits.
void ArpPath::expire(Clock::time_point now)
{
    asks_.expire(now, [this](ArpAsk &ask) {
        const auto awaited = echoesAwaited_.find(ask.link);
        if (ask.requestsSent == 1 && !asks_.lossy(ask.link) && awaited != echoesAwaited_.end() &&
            awaited->second > 0) {
            held_.push_back(ask);
            return;
        }
        blocks_.at(ask.block).echoSettled = true;
    });
    claims_.forget(now);
}

void ArpPath::echoSettled(int interfaceIndex)
{
    const auto awaited = echoesAwaited_.find(interfaceIndex);
    if (awaited == echoesAwaited_.end() || awaited->second == 0)
        return;
    if (--awaited->second == 0)
        settleHeld(interfaceIndex); // no loss shown: they are silent
}

void ArpPath::settleHeld(std::optional<int> interfaceIndex)
{
    std::erase_if(held_, [&](const ArpAsk &ask) {
        if (interfaceIndex && ask.link != *interfaceIndex)
            return false;
        blocks_.at(ask.block).echoSettled = true;
        return true;
    });
}

// The addresses held on the link are asked again now, as on a lossy link, with a time-out of
// their own from now.
void ArpPath::askHeldAgain(int interfaceIndex, Clock::time_point now)
{
    std::erase_if(held_, [&](ArpAsk &ask) {
        if (ask.link != interfaceIndex)
            return false;
        ask.firstSent = now;
        ask.deadline = now + timeout_;
        ask.mayHaveBeenDropped = false;
        asks_.add(ask, Clock::duration::zero());
        return true;
    });
}

void ArpPath::refill(Clock::time_point now)
{
    for (auto &[index, link] : links_)
        if (link)
            link->pacing.refill(now);
}

void ArpPath::dropsSeenOn(int interfaceIndex, Clock::time_point now, bool queueFull)
{
    if (const auto link = links_.find(interfaceIndex);
        queueFull && link != links_.end() && link->second)
        link->second->pacing.backOff(now);
    asks_.dropsSeenOn(interfaceIndex, now);
    askHeldAgain(interfaceIndex, now);
}

void ArpPath::lossSeenOn(int interfaceIndex, Clock::time_point now)
{
    asks_.lossSeenOn(interfaceIndex, now);
    askHeldAgain(interfaceIndex, now);
}

ArpPath::Clock::time_point ArpPath::nextRequestAt()
{
    Clock::time_point due;
    if (ArpAsk *ask = asks_.nextRequest(due))
        return std::max(due, links_.at(ask->link)->pacing.nextSendAt());
    return Clock::time_point::max();
}

void ArpPath::watch(std::vector<pollfd> &watched) const
{
    for (const auto &[index, link] : links_)
        if (link)
            watched.push_back({link->socket.descriptor(), POLLIN, 0});
}

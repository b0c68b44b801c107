#pragma once

#include "core/lookup/own_interfaces.h"
#include "core/parallel/arp_asks.h"
#include "core/parallel/arp_claims.h"
#include "core/parallel/arp_round_trips.h"
#include "core/parallel/echo_window.h"
#include "core/parallel/ordered_blocks.h"
#include "core/parallel/parallel_sweep_job.h"
#include "core/parallel/refusal_patience.h"
#include "core/parallel/send_pacing.h"
#include "core/probe/arp_frame.h"
#include "core/probe/arp_socket.h"

#include <netinet/in.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// A local link the sweep asks by ARP itself.
struct ArpLink
{
    using Clock = std::chrono::steady_clock;

    ArpLink(const OwnInterface &own, double requestsPerSecond, Clock::duration patience)
        : socket(own.index), pacing(Clock::now(), requestsPerSecond), refusals(patience)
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
    RefusalPatience refusals;     // for the next address's first request
    ArpRoundTrips roundTrips;
    // A send failed for good: the kernel resolves from then on, or, when the link went down,
    // until it is up again.
    bool failed = false;
    bool wentDown = false;
};

// The ARP path of a parallel sweep: the local links it asks by ARP itself, the requests it
// sends for their addresses, and the replies it takes by the rules of arp_reply_rules.h. A
// true reply gives the address's block its MAC and lets its echo go; a second card's answer
// for the same address is an address conflict. The sweep's loop drives it: it reads, expires,
// refills and sends when the loop does, and tells the loop when it next has something to do.
class ArpPath
{
public:
    using Clock = std::chrono::steady_clock;

    // An address that answered: its echo may go, its ARP exchange counted into its round trip.
    struct Answer
    {
        in_addr target{};
        std::uint64_t block = 0;
        Clock::duration exchange{}; // from the first request to the reply
        int link = 0;               // the interface it answered on
        AnsweringCard card;         // where its echo goes straight to
    };
    using Answered = std::function<void(const Answer &)>;

    // timeout: each address's, counted from its first request; patience: how long a first
    // request waits for room on its link's socket.
    ArpPath(const ParallelSweepJob &job, OrderedBlocks &blocks, Clock::duration timeout,
            Clock::duration patience);

    // The link to ask an address on by ARP, opened at its first address; nothing where the
    // kernel is to resolve.
    ArpLink *linkFor(int interfaceIndex, const in_addr &source);

    enum class FirstRequest
    {
        Sent,
        Waits,      // its link's bucket or socket has no room yet
        LinkFailed, // the link cannot be asked: the kernel resolves from now on
    };
    // Sends an address's first request on its link from source; once it went, makeBlock makes
    // the address's block and the address is asked until its deadline.
    FirstRequest askFirst(ArpLink &link, const in_addr &source, const in_addr &target,
                          Clock::time_point now, const std::function<std::uint64_t()> &makeBlock);

    // Sends an IPv4 datagram straight to a card on a link asked by ARP, past the kernel's
    // neighbour table: 0, or the error that kept it (ENODEV where the link is not asked).
    int trySendStraight(int interfaceIndex, const HardwareAddress &card,
                        std::span<const std::uint8_t> datagram);

    // Sends the further requests due by now that the links' buckets let go.
    void sendDueRequests(Clock::time_point now);

    // Reads what every link received before lookedAt, and no more, handing each address that
    // answered to answered; a link whose socket dropped frames for want of room goes to
    // dropsSeen, as what it dropped may have been replies.
    void readReplies(Clock::time_point lookedAt, const Answered &answered,
                     const std::function<void(int interfaceIndex)> &dropsSeen);

    // Ends the asks whose deadlines passed (an unanswered one is silent) and forgets the
    // claims of addresses shown long enough ago.
    void expire(Clock::time_point now);

    void refill(Clock::time_point now);

    // The link dropped packets: every address still asked on it may be asked again, and where
    // its queue was full it slows down.
    void dropsSeenOn(int interfaceIndex, Clock::time_point now, bool queueFull);

    // The link showed loss some other way (a host that answered ARP answered only a later
    // echo): its addresses are asked as on a lossy link from now on.
    void lossSeenOn(int interfaceIndex, Clock::time_point now);

    // The echo of a host that answered on the link had its answer, or went unanswered for the
    // last time.
    void echoSettled(int interfaceIndex);
    // The addresses held for a sign of loss, on one link or on all, are silent after all.
    void settleHeld(std::optional<int> interfaceIndex = std::nullopt);

    // Whether an address still waits for its reply, its deadline, or a sign of loss.
    bool waiting() const { return asks_.waiting() || !held_.empty(); }
    // When the next further request may go, at the earliest; the end of time when none waits.
    Clock::time_point nextRequestAt();
    // When something is next due: a deadline or another request.
    Clock::time_point nextEventAt() { return asks_.nextEventAt(); }
    // Adds the links' sockets to what the sweep sleeps on.
    void watch(std::vector<pollfd> &watched) const;

private:
    void takeReply(ArpLink &link, const ArpSocket::Frame &frame, const Answered &echoMayGo);
    void takeAnotherClaim(const ArpReply &reply);
    void askHeldAgain(int interfaceIndex, Clock::time_point now);

    const ParallelSweepJob &job_;
    OrderedBlocks &blocks_;
    Clock::duration timeout_;
    Clock::duration patience_;
    // The links by interface index: nothing where the sweep cannot ask by ARP itself.
    std::map<int, std::unique_ptr<ArpLink>> links_;
    ArpAsks asks_;
    ArpClaimBook claims_;
    // By link, the hosts that answered ARP whose echoes have not settled yet: an answer to a later
    // echo of theirs would show loss.
    std::map<int, int> echoesAwaited_;
    // Addresses asked once that found no answer by their deadline while such echoes were out.
    std::vector<ArpAsk> held_;
};

#pragma once

#include "core/lookup/host_questions.h"
#include "core/lookup/interface_drops.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

// Every figure that sets how fast a parallel sweep goes and how much it holds, in one place.
namespace sweep_tuning {

// Echoes. 5,000 a second is about 4 Mbit/s of 98-byte frames, a few per cent of the slowest
// Ethernet still in use, and sweeps a /24 in 50 ms and a /16 in 13 s.
inline constexpr double EchoesPerSecond = 5000.0;
// The same pace for a sweep of one echo at a time where it must hold a bound (the probe
// program's): the least time from one send to the next, whatever the time-out.
inline constexpr std::chrono::nanoseconds LeastEchoSpacing{
    static_cast<std::chrono::nanoseconds::rep>(1e9 / EchoesPerSecond)};

// ARP requests, when the sweep asks a local link itself. Each is a broadcast that every host
// of the segment takes in, so the pace is set by what the slowest of them bears, not by the
// link: 2,500 a second is 1.7 Mbit/s of minimum frames (under 2 % of a 100 Mbit/s link, a
// few hundred interrupts a second on each host), which a busy office LAN bears beside its
// own broadcasts, and sweeps a /20 in under 2 s and a /16 in 27 s. On Wi-Fi a broadcast goes
// out at the lowest basic rate (1 to 6 Mbit/s) to every station, about 0.2 to 0.8 ms of air
// each: 200 a second keeps that to a few per cent of the air at 6 Mbit/s and about a sixth at
// 1 Mbit/s.
inline constexpr double ArpRequestsPerSecond = 2500.0;
inline constexpr double WirelessArpRequestsPerSecond = 200.0;

// A bucket holds at most this many sends (10 ms of echoes at the default), so a sweep that
// wakes late sends a short burst, never a flood.
inline constexpr double Burst = 50.0;
// A socket that refuses a send for lack of room halves the rate, down to this, and pauses
// the sends for a moment; every quiet while without a refusal takes the rate up again by a
// step, never above the rate it began with.
inline constexpr double LowestRate = 100.0;
inline constexpr std::chrono::milliseconds RefusalPause{2};
inline constexpr std::chrono::milliseconds QuietBeforeRecovery{10};
inline constexpr double RecoveryStep = 1.1; // ten per cent a time

// The addresses sent and not yet shown, at most: bounds the memory a sweep holds besides the
// log and the table, also while a slow name holds up the blocks behind it. It stays well
// below the 65,536 sequence numbers, so no two echoes in flight share one.
inline constexpr std::size_t MostBlocksOpen = 16384;

// How long one address waits, at the least, for a socket that refuses it for lack of room
// before the refusal counts as its answer: a full queue or neighbour table drains well within
// it. The echo's time-out lengthens it.
inline constexpr std::chrono::seconds ShortestPatience{1};

// How often the sweep looks at the drop counts of the links it resolves neighbours on, and
// how many times at most an address's echo goes again after a drop there. The kernel asks
// for an unknown neighbour three times, a second apart, before it gives up: with the default
// time-out of 1 s, three more echoes span its asking and one fresh start after it.
inline constexpr std::chrono::milliseconds DropsLookedAtEvery{25};
inline constexpr int MostResendsAfterDrops = 3;
// An address that answered the sweep's ARP request lives: its echo may go again more often,
// as long as the drops go on. Where half is lost, nine echoes in all leave one such host in
// 500 unfound, a sweep of 250 hosts missing one every other time; thirteen, one in 8,000, a
// sweep of 250 missing one every 30th time; seventeen, one in 130,000, every 500th. Each goes
// after the one before timed out, so only a host whose echoes keep being lost takes that long.
inline constexpr int MostResendsAfterDropsOfAHostThatAnswered = 16;
// A host that answered ARP and not its echo gets one echo more even where no drop was seen: the
// echo or its reply may have been lost where no count tells of it, and an answer to the later
// echo shows that the link loses. A host that ignores ping answers neither.
inline constexpr int ResendsOfAHostThatAnsweredWithoutDrops = 1;

// Drops that slow the sweep down. A queue drops for want of room only while it is full: it
// holds packets, or the card gave some back (requeues), or the queue held them over its rate
// (overlimits), or the driver dropped for want of room on the card. There sending slower lets
// the queue drain, and the pace halves (see LowestRate). A queue that drops while it holds
// nothing and keeps nothing back drops at random (a lossy medium, a filter or policer that
// drops a share): the same share is lost at any pace, and slowing down costs only time. The
// retries follow either kind. The arithmetic at nine tenths lost, 254 addresses, time-out
// 1 s: ten requests an address is 2,540 requests, about one second at the link's 2,500 a
// second, so most addresses get their tries within their time-out; halved to the floor of 100
// a second at the first drop, that second carries 100 requests, under one an address, and a
// 3 s time-out adds only another 200. A look comes every DropsLookedAtEvery: a queue that
// overflows because the sweep sends faster than its link still holds packets then, as the
// sweep keeps sending.
constexpr bool dropsShowAFullQueue(const OutgoingDrops &before, const OutgoingDrops &now)
{
    return now.driverDropped > before.driverDropped || now.waiting > 0 ||
           now.heldBack > before.heldBack;
}

// ARP requests sent again. Most links lose nothing (a wired LAN's loss is near zero), and there
// a vacant address, most of a range, costs one broadcast: an address is asked once. A link
// shows that it loses when its drop counts rise (drop_watch.h) or when a host that answered ARP
// answers only an echo after its first (a second request goes out only once a link is lossy,
// so an answer to it tells nothing new); a wireless link, which loses broadcasts often, is
// taken as lossy from the start. From then on, every address on it is asked twice, the second
// request a few of the link's round trips after the first, within the time-out. The addresses
// asked before and still waiting get their second request at once, as a second pass over what
// was asked so far, and so do those whose time-out ended while a host that answered ARP still
// waited for its echo (they are held until it settles, as its answer may show the loss), with
// a time-out of their own from then. Where the link is seen to drop frames while an address
// waits, the address may be asked twenty times a second of its time-out, at least twenty (the
// kernel asks an unknown neighbour again every second): a longer time-out gives room for more
// tries. Where half the requests are lost, ten leave one live address in 1,000 unanswered, a
// sweep of 250 live hosts missing one every fourth or fifth time (4 of 10 sweeps in the lab);
// twenty, one in a million. A vacant address on such a link costs as many broadcasts: a /24,
// 5,080 of them, two seconds at the link's pace.
// Before the first answer gives a round trip, the wait is one that a busy host meets.
inline constexpr int ArpRequestsWithoutLoss = 1;
inline constexpr int ArpRequestsOnALossyLink = 2;
inline constexpr int ArpRequestsAfterDropsPerSecond = 20;
inline constexpr int ArpRetryAfterRoundTrips = 4;
inline constexpr std::chrono::milliseconds ShortestArpRetry{20};
inline constexpr std::chrono::milliseconds LongestArpRetry{250};
inline constexpr std::chrono::milliseconds FirstArpRetry{100};

// The most requests for one address on a link that dropped frames while it waited, for the
// time-out: twenty for a second or less, twenty more for every further second begun.
constexpr int mostArpRequestsAfterDrops(std::chrono::milliseconds timeout)
{
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(timeout).count();
    return ArpRequestsAfterDropsPerSecond *
           static_cast<int>(std::max<decltype(seconds)>(seconds, 1));
}

// The broadcasts a vacant address costs where nothing has been lost yet: once on a wired link,
// twice on a wireless one.
constexpr int expectedArpRequests(bool wireless)
{
    return wireless ? ArpRequestsOnALossyLink : ArpRequestsWithoutLoss;
}

// The echo socket's receive buffer: holds a burst of thousands of replies.
inline constexpr int EchoReceiveBuffer = 1 << 20;

// How long the sweep sleeps at most: with nothing to wait for, while it sends (so that Stop is
// seen within a few milliseconds), and while names come without a descriptor to wake it.
inline constexpr std::chrono::milliseconds LongestSleep{100};
inline constexpr std::chrono::milliseconds StopSeenWithin{20};
inline constexpr std::chrono::milliseconds NamesLookedAtEvery{5};

// How long a live host without a reverse name has to answer the questions for its own name
// (mDNS, NetBIOS, LLMNR), all asked at once: the results behind it wait that much longer at
// most. Defined beside the questions, as the sequential sweep and Ping Host ask them too.
inline constexpr std::chrono::milliseconds NameAnswerWait = host_questions::AnswerWait;

} // namespace sweep_tuning

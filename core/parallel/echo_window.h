#pragma once

#include "core/probe/arp_frame.h"

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

// A card that answered the sweep's own ARP request for an address: the address's echo goes
// straight to it, from the address of ours that asked.
struct AnsweringCard
{
    HardwareAddress hardware{};
    in_addr asker{};
};

// One echo that a parallel sweep has sent and not yet settled.
struct EchoInFlight
{
    using Clock = std::chrono::steady_clock;

    in_addr target{};
    // When its address's first packet went out as far as the wire is concerned: the echo's own
    // send, or for an address asked by ARP first, as long before it as the ARP exchange took.
    Clock::time_point sent;
    Clock::time_point deadline; // its own time-out, counted from sent
    std::uint64_t block = 0;    // the address's place in the range
    std::optional<std::uint64_t> neighbourSlot;
    int interfaceIndex = 0;          // the local link it left by, or 0 when it went to a router
    bool mayHaveBeenDropped = false; // the link dropped packets while it was in flight
    bool settled = false;            // answered or timed out
    // Sent straight to this card, past the kernel's neighbour table.
    std::optional<AnsweringCard> card;
};

// The echoes in flight, in the order sent. Every echo gets the next sequence number, so the
// one a reply names is found by its distance from the oldest; all share one time-out, so
// their deadlines come nearly in the same order (an echo after an ARP exchange counts that
// exchange in: one whose deadline passes behind a later one is settled with it, which only
// delays its showing). A reply can only settle an echo still here.
class EchoWindow
{
public:
    using Clock = EchoInFlight::Clock;

    std::uint16_t nextSequence() const
    {
        return static_cast<std::uint16_t>(firstSequence_ + echoes_.size());
    }

    void add(const EchoInFlight &echo) { echoes_.push_back(echo); }

    // The unsettled echo with this sequence number, if any.
    EchoInFlight *find(std::uint16_t sequence)
    {
        const std::size_t offset = static_cast<std::uint16_t>(sequence - firstSequence_);
        if (offset >= echoes_.size() || echoes_[offset].settled)
            return nullptr;
        return &echoes_[offset];
    }

    // Settles every echo whose deadline has passed before now, handing each to timedOut.
    template <class TimedOut> void expire(Clock::time_point now, TimedOut &&timedOut)
    {
        for (EchoInFlight &echo : echoes_) {
            if (echo.deadline >= now)
                break;
            if (!echo.settled) {
                echo.settled = true;
                timedOut(echo);
            }
        }
        while (!echoes_.empty() && echoes_.front().settled) {
            echoes_.pop_front();
            ++firstSequence_;
        }
    }

    template <class Visit> void forEachUnsettled(Visit &&visit)
    {
        for (EchoInFlight &echo : echoes_)
            if (!echo.settled)
                visit(echo);
    }

    // The deadline of the oldest unsettled echo.
    std::optional<Clock::time_point> nextDeadline() const
    {
        for (const EchoInFlight &echo : echoes_)
            if (!echo.settled)
                return echo.deadline;
        return std::nullopt;
    }

    bool empty() const { return echoes_.empty(); }
    std::size_t size() const { return echoes_.size(); }

private:
    std::deque<EchoInFlight> echoes_;
    std::uint16_t firstSequence_ = 0;
};

#pragma once

#include "core/range/address_range.h"
#include "core/status/status_parts.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// One host of a sweep: its address and, where known, its card's MAC text.
struct SweptHost
{
    std::string address;
    std::string mac;              // empty when not known
    bool answeredOnlyArp = false; // answered an ARP request, not the echo
};

// Which hosts are new and which are gone since the last whole sweep of the same range, within
// one run of the program: nothing is kept between runs. Where the cards are known, a card that
// answers at another address than last time has moved (and is neither new nor gone), and an
// address answered by another card than last time says so.
struct SweepChanges
{
    struct Move
    {
        std::string mac;
        std::string from;
        std::string to;
    };
    struct CardChange
    {
        std::string address;
        std::string before; // the card that answered there last time
        std::string now;
    };

    std::vector<std::string> added; // in the order of the later sweep
    std::vector<std::string> gone;  // in the order of the earlier one
    std::string since;              // when the earlier sweep was made: "14:05"
    std::vector<Move> moved = {};   // in the order of the later sweep
    std::vector<CardChange> otherCard = {};

    // "2 new, 1 gone since 14:05"; "2 new, 1 gone, 1 moved, 1 other card since 14:05"
    StatusPart part() const;
    // The hosts by name, for a tooltip: at most ListedAtMost of each, then "and 5 more".
    std::string details() const;

    static constexpr std::size_t ListedAtMost = 20;
};

// The hosts that answered in the whole sweeps of this run, for the last few ranges swept.
class SweepHistory
{
public:
    static constexpr std::size_t RangesKept = 4;

    // A sweep of range went through every address, made at the time madeAt ("14:05"), and
    // these hosts answered. Gives what changed since the last whole sweep of the same range,
    // nothing when this is the first; then keeps this sweep as the one to compare with.
    // askedByArp: whether the sweep asked by ARP, and so could find the hosts that answer
    // only that; where it could not, the earlier sweep's such hosts are not gone but kept,
    // so that a later sweep that asks again does not call them new.
    std::optional<SweepChanges> record(const AddressRange &range, std::vector<SweptHost> hosts,
                                       const std::string &madeAt, bool askedByArp = true);
    // The same, for hosts whose cards are not known.
    std::optional<SweepChanges> record(const AddressRange &range,
                                       const std::vector<std::string> &addresses,
                                       const std::string &madeAt);

    // The hosts of a sweep made earlier, such as a saved one, made at since: the next whole
    // sweep of a range that holds any of them is compared with those it holds, rather than
    // with the last sweep of the same range.
    void compareNextWith(std::vector<SweptHost> hosts, const std::string &since);

private:
    struct Sweep
    {
        AddressRange range;
        std::vector<SweptHost> hosts;
        std::string madeAt;
    };
    std::deque<Sweep> sweeps_; // the latest first
    struct Earlier
    {
        std::vector<SweptHost> hosts;
        std::string since;
    };
    std::optional<Earlier> compareNext_;
};

#pragma once

#include "core/range/address_range.h"
#include "core/status/status_parts.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// Which hosts are new and which are gone since the last whole sweep of the same range, within
// one run of the program: nothing is kept between runs.
struct SweepChanges
{
    std::vector<std::string> added; // in the order of the later sweep
    std::vector<std::string> gone;  // in the order of the earlier one
    std::string since;              // when the earlier sweep was made: "14:05"

    // "2 new, 1 gone since 14:05"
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
    std::optional<SweepChanges> record(const AddressRange &range, std::vector<std::string> hosts,
                                       const std::string &madeAt);

private:
    struct Sweep
    {
        AddressRange range;
        std::vector<std::string> hosts;
        std::string madeAt;
    };
    std::deque<Sweep> sweeps_; // the latest first
};

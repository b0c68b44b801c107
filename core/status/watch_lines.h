#pragma once

#include "core/status/sweep_changes.h"

#include <functional>
#include <string>
#include <vector>

// What the log tells of a host in a change line, as far as it is known.
struct WatchedHost
{
    std::string mac;   // empty when not known
    std::string maker; // empty when not known
    std::string name;  // empty when none
};

// An address that more than one card answered ARP for, with those cards ("02-…, 02-…").
struct AddressConflict
{
    std::string address;
    std::string cards;
};

// The activity log's lines for what changed between two rounds of a watched range, one line
// per change, each beginning with the time of day it was found ("12:05:31"):
//   12:05:31 New: 192.0.2.44 3C-22-FB-01-02-03 (Maker) name
//   12:05:31 Gone: 192.0.2.45 3C-22-FB-01-02-04 (Maker) name
//   12:05:31 Moved: 192.0.2.46 → 192.0.2.47 3C-22-FB-01-02-05 (Maker) name
//   12:05:31 Other card: 192.0.2.48 3C-22-FB-01-02-06 → 3C-22-FB-01-02-07 (Maker) name
//   12:05:31 Conflict: 192.0.2.66 02-1A-00-00-00-66, 02-1A-00-00-00-03
// hostNow and hostBefore tell what is known of an address in the latest round and in the one
// before; a part that is not known is left out.
std::vector<std::string>
watchChangeLines(const std::string &time, const SweepChanges &changes,
                 const std::vector<AddressConflict> &newConflicts,
                 const std::function<WatchedHost(const std::string &address)> &hostNow,
                 const std::function<WatchedHost(const std::string &address)> &hostBefore);

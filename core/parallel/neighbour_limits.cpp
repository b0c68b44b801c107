#include "core/parallel/neighbour_limits.h"

#include "core/lookup/neighbour_table.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace {

int readSetting(const std::string &name, int fallback)
{
    std::ifstream file("/proc/sys/net/ipv4/neigh/default/" + name);
    int value = 0;
    return file >> value ? value : fallback;
}

} // namespace

std::size_t NeighbourLimits::incompleteBudget() const
{
    const std::size_t hard = static_cast<std::size_t>(std::max(gcThresh3, 0));
    const std::size_t left = hard > unreclaimableAtStart ? hard - unreclaimableAtStart : 0;
    const std::size_t budget =
        std::min(left / 4, static_cast<std::size_t>(std::max(gcThresh2, 0)) / 2);
    return std::max<std::size_t>(budget, 16);
}

NeighbourLimits readNeighbourLimits()
{
    NeighbourLimits limits;
    limits.gcThresh2 = readSetting("gc_thresh2", limits.gcThresh2);
    limits.gcThresh3 = readSetting("gc_thresh3", limits.gcThresh3);
    limits.probes = std::max(readSetting("mcast_solicit", 3) + readSetting("app_solicit", 0), 1);
    limits.retransmitTime =
        std::chrono::milliseconds(std::max(readSetting("retrans_time_ms", 1000), 1));
    // Half a second more for the timer that notices the last probe went unanswered.
    limits.incompleteLifetime =
        limits.probes * limits.retransmitTime + std::chrono::milliseconds(500);

    readNeighbourTable([&](const NeighbourEntry &entry) {
        if (!entry.reclaimable())
            ++limits.unreclaimableAtStart;
        if (entry.resolved())
            limits.resolved.insert(entry.address.s_addr);
        return true;
    });
    return limits;
}

#pragma once

#include "core/lookup/interface_drops.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// Watches the drop counts of the interfaces a sweep sends on, to learn of what a queue
// dropped without telling any socket: the kernel's own ARP requests, and the echoes it held
// while it resolved their neighbours. The counts are the interface's, not the sweep's, so a
// rise tells only that something of the sweep's may have been lost.
class DropWatch
{
public:
    using Clock = std::chrono::steady_clock;
    using Reader = std::function<std::optional<std::uint64_t>(int interfaceIndex)>;

    explicit DropWatch(Clock::duration lookEvery, Reader read = readInterfaceDrops);

    // Watches the interface from its count now on; again for the same one does nothing.
    void watch(int interfaceIndex);

    // The interfaces whose counts rose since the last look, looked at when a look is due. A
    // count that cannot be read, or that went down (the queue was replaced), counts again
    // from where it is.
    std::vector<int> look(Clock::time_point now);

private:
    Clock::duration lookEvery_;
    Reader read_;
    std::map<int, std::optional<std::uint64_t>> counts_;
    std::optional<Clock::time_point> lookedAt_; // nothing before the first look
};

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
    using Reader = std::function<std::optional<OutgoingDrops>(int interfaceIndex)>;

    // An interface whose drop count rose since the last look, and whether its queue was full
    // meanwhile (see sweep_tuning::dropsShowAFullQueue): only then does sending slower help.
    struct Rise
    {
        int interfaceIndex = 0;
        bool queueFull = false;

        bool operator==(const Rise &) const = default;
    };

    explicit DropWatch(Clock::duration lookEvery, Reader read = readOutgoingDrops);

    // Watches the interface from its counts now on; again for the same one does nothing.
    void watch(int interfaceIndex);

    // The interfaces whose counts rose since the last look, looked at when a look is due. A
    // count that cannot be read, or that went down (the queue was replaced), counts again
    // from where it is.
    std::vector<Rise> look(Clock::time_point now);

private:
    Clock::duration lookEvery_;
    Reader read_;
    std::map<int, std::optional<OutgoingDrops>> counts_;
    std::optional<Clock::time_point> lookedAt_; // nothing before the first look
};

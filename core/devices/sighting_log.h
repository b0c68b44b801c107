#pragma once

#include "core/devices/saved_sweep.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Where and how each device was seen over the rounds of this run, as spans of rounds in one
// address and state. A range watched for hours must not grow with its rounds: each device
// keeps its latest SpansKept spans, and a round that finds it as before only moves the end
// of its latest span.
class SightingLog
{
public:
    static constexpr std::size_t SpansKept = 16;

    // The device with the record index device was found at address, in state, by the round
    // made at (seconds since the epoch, UTC).
    void seen(std::size_t device, std::uint32_t address, DeviceState state, std::int64_t at);
    // Every span kept, device by device, the oldest first.
    std::vector<Sighting> sightings() const;
    // Replaces everything, as a saved sweep holds it.
    void load(const std::vector<Sighting> &sightings);

private:
    // A vector per device: a flat /16 has 65,536 devices, and a deque's first block alone
    // would be half a kilobyte of each.
    std::vector<std::vector<Sighting>> byDevice_;
};

#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_set>

// What the kernel allows a sweep that fills its neighbour table, read once at the start.
struct NeighbourLimits
{
    int gcThresh2 = 512;  // past it the kernel reclaims entries eagerly
    int gcThresh3 = 1024; // past it the kernel refuses new entries and drops traffic
    // How long an entry for an address that never answers stays incomplete: one probe per
    // retransmission time, as many as the kernel sends.
    std::chrono::milliseconds incompleteLifetime{3000};
    int probes = 3; // how many requests the kernel sends for an address before it gives up
    std::chrono::milliseconds retransmitTime{1000}; // the time between two of them
    // The entries the kernel could not drop to make room when the sweep began: incomplete and
    // fresh ones, and permanent ones. Failed and old ones it reclaims when it needs room.
    std::size_t unreclaimableAtStart = 0;
    std::unordered_set<std::uint32_t> resolved; // addresses (network order) with a usable entry

    // How many incomplete entries a sweep may cause at once: a quarter of what is left below
    // the hard limit, and never more than half the soft one, so other programs keep room.
    std::size_t incompleteBudget() const;
};

NeighbourLimits readNeighbourLimits();

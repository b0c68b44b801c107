#pragma once

#include <cstdint>
#include <optional>

// How many packets on their way out of one interface were dropped before the wire, since the
// interface was made: by its queue (the root queueing discipline, which on a card with many
// transmit queues counts them all) and by its driver. A drop of a packet the kernel sends on
// its own behalf, its ARP request, say, or an echo it held while it resolved the neighbour,
// fails no socket's send: this count is where it shows. Any user may read it. Nothing when
// the kernel tells neither count, the interface gone, say.
std::optional<std::uint64_t> readInterfaceDrops(int interfaceIndex);

// The same drops, apart, with what tells a full queue from one that drops at random: a queue
// drops for want of room only while it holds packets, and it holds them where the card or the
// queue's own rate keeps them back. Counts are since the interface or its queue was made.
struct OutgoingDrops
{
    std::uint64_t queueDropped = 0;  // by the root queue
    std::uint64_t driverDropped = 0; // by the driver, for want of room on the card
    std::uint64_t waiting = 0;       // packets in the root queue as it was read
    // Sends that the queue put back because the card had no room, or held back over its rate.
    std::uint64_t heldBack = 0;

    std::uint64_t dropped() const { return queueDropped + driverDropped; }
};

// Nothing when the kernel tells neither the queue's counts nor the driver's.
std::optional<OutgoingDrops> readOutgoingDrops(int interfaceIndex);

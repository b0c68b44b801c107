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

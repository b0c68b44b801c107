#pragma once

#include "core/parallel/parallel_sweep_job.h"

// The worker of a parallel sweep: many echoes in flight on one socket of its own, paced so
// that neither the link nor the kernel's neighbour table overflows, while the log and the
// table receive exactly what the sequential sweep would write, address by address in range
// order. Where it may (CAP_NET_RAW), it asks addresses on a local link by ARP itself and
// sends echoes only to those that answered, so that a vacant address costs one broadcast
// (two on a link that has shown loss, more on one that drops frames) and no neighbour entry. A
// queue on a local link that drops what the kernel sends on its own behalf (its ARP requests, the
// echoes it held while it resolved) tells no socket: the sweep watches the link's drop count, slows
// down when it rises, and sends the echoes that may have been lost again, so that no live host
// shows as silent for it. After Stop it sends nothing more, ARP included, waits out the echoes and
// requests already sent and hands over their blocks, up to the first that still waits for its name
// or for an echo that Stop kept from going: that block and the ones after it are abandoned, so that
// Stop never waits for a name server. When something the sweep needs cannot be had (a socket, a
// thread), the log gets the reason and the sweep ends. At its end it lowers the flag and hands over
// SweepEnded, as the sequential worker does.
int runParallelSweep(ParallelSweepJob job);

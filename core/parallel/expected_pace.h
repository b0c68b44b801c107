#pragma once

#include "core/lookup/own_interfaces.h"
#include "core/parallel/neighbour_limits.h"
#include "core/range/address_range.h"

// The pace a parallel sweep keeps, in addresses per second: its send rate, or on a local link
// the neighbour budget renewed once per entry lifetime, whichever is slower.
double parallelPace(double rate, bool needsNeighbourSlots, const NeighbourLimits &limits);

// The pace of ARP requests on a link the sweep asks itself: lower on a wireless one.
double arpRequestRate(const OwnInterface &link);

// The pace a parallel sweep of the range would keep on this machine now, judged by its first
// addresses and its last: what a sweep of one address at a time tells the user it could have.
// A sweep asks a local link by ARP where this process may open a packet socket on it, or
// where the probe program that would run it may (probeAsks).
double expectedParallelPace(const AddressRange &range, bool probeAsks = false);

// Whether a parallel sweep of the range would ask a local link by ARP, whoever may open the
// packet socket: judged by the same addresses as the pace.
bool wouldAskByArp(const AddressRange &range);

#pragma once

#include "core/parallel/arp_asks.h"
#include "core/probe/arp_frame.h"
#include "core/probe/arp_socket.h"

// Whether a received ARP reply answers the ask, as the kernel's own ARP would take it: it came
// on the link asked, to this machine (to our card, or broadcast as RFC 5227 allows), between
// the first request and the deadline, naming the address asked as its sender, the address we
// asked from as its target, and a sender card that can be a host's. The target's hardware
// address is not looked at: hosts that answer by broadcast put zeros or anything there.
bool answersAsk(const ArpSocket::Frame &frame, const ArpReply &reply, const ArpAsk &ask,
                const HardwareAddress &ours);

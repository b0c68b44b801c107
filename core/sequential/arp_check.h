#pragma once

#include <netinet/in.h>

#include <chrono>
#include <optional>
#include <string>

// Asks an on-link host by ARP itself, where the thread may (CAP_NET_RAW), whether it is there
// now: the check of a host whose echo found no answer while the kernel held its neighbour
// entry from before, which the kernel does not confirm again within the echo's time-out.
struct ArpCheck
{
    bool asked = false;             // false where it cannot ask: no CAP_NET_RAW, no local link
    std::optional<std::string> mac; // the MAC text of the card that answered
};

// A few requests spread over `wait`, and the first true reply within it.
ArpCheck checkByArp(const in_addr &target, std::chrono::milliseconds wait);

#pragma once

#include "core/handover_queue.h"
#include "core/icmp_client.h"
#include "core/lookup_options.h"

#include <functional>
#include <string>

// The two neighbour lookups the reply handling runs; tests may put others in their place.
struct NeighbourLookups
{
    std::function<bool(std::string &address)> macAddress;
    std::function<std::string(const std::string &address)> hostName;

    // The real lookups of the kernel's neighbour table and the resolver.
    static NeighbourLookups system();
};

// Turns the outcome of one echo into log lines and, for a host that answered, a results row
// with its MAC address and host name as the options ask. Runs on the thread that made the
// echo; every change goes through the queue, in order.
void handleReply(const TReplyStatus &reply, const LookupOptions &options,
                 const NeighbourLookups &lookups, HandOverQueue &queue);

// The line written before every echo: "ICMP: Sending:56 bytes to (host)".
std::string sendingLine(int packetSize, const std::string &host);

// The line of an answer: "ICMP: Received 76 bytes from 10.0.0.1 in 3 msecs".
std::string receivedLine(const TReplyStatus &reply);

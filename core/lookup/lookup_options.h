#pragma once

#include <atomic>

// The lookup options of the reply handling. Only the user interface changes them; the sweep
// worker reads them at every reply.
struct LookupOptions
{
    std::atomic<bool> retrieveMac{true};
    std::atomic<bool> retrieveHostName{true};
    // A sweep lists an on-link host that answered ARP but not its echo, with that MAC. Off, it
    // only counts them for the summary, so that the table and log stay as they always were.
    std::atomic<bool> showArpOnly{false};
};

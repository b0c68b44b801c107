#pragma once

#include <atomic>

// The two lookup options of the reply handling. Only the user interface changes them;
// the sweep worker reads them at every reply.
struct LookupOptions
{
    std::atomic<bool> retrieveMac{true};
    std::atomic<bool> retrieveHostName{true};
};

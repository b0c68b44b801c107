#pragma once

#include "core/range/address_range.h"

#include <cstdint>

struct CoreSweepOutcome
{
    double seconds = 0;        // from the start of the worker until everything was taken
    std::uint64_t changes = 0; // everything handed over: lines, rows, cells, the end
};

// One sweep as the main window runs it, without the window: a session with the sequential
// engine and both lookups off, its hand-over queue drained by another thread. timeoutMs is
// the echo time-out.
CoreSweepOutcome runCoreSweep(const AddressRange &range, int timeoutMs);

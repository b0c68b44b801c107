#pragma once

#include <cstdint>

// The peak resident memory of this process so far (VmHWM), in kilobytes; 0 when unknown.
std::uint64_t peakResidentKb();

#pragma once

#include <cstdlib>

// A fuzzer's check: a property that fails ends the run at once, so that libFuzzer keeps the
// input that broke it.
inline void require(bool holds)
{
    if (!holds)
        std::abort();
}

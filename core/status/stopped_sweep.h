#pragma once

#include "core/sweep/sweep_progress.h"

#include <cstdint>
#include <string>

// A stopped sweep's worker still finishes the echo under way before a new sweep or echo can
// use the echo client. What the window tells the user meanwhile.

// The longest the stopped worker may still take: the rest of its echo's time-out, counted
// from its last done address (or its start), in whole seconds and at least one.
std::uint64_t secondsUntilStoppedEchoEnds(const SweepProgress::Reading &stopped,
                                          std::int32_t timeoutMs);

// "Finishing the stopped sweep's last echo, up to 9 s"
std::string finishingStoppedText(std::uint64_t seconds);

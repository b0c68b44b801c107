#pragma once

#include "core/range/address_range.h"

#include <cstdint>

// The least a sequential sweep can do: one ping socket, and for every address of the range
// send one echo request, wait until something can be read and read it. No texts, no
// checks, no hand-over. Gives how many datagrams came back; throws std::runtime_error when
// the socket cannot be opened.
std::uint64_t bareEchoLoop(const AddressRange &range, int timeoutMs);

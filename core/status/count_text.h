#pragma once

#include <cstdint>
#include <string>

// A count with its thousands grouped: "65,024". Every status text writes its numbers so.
std::string countText(std::uint64_t count);

#include "bench/peak_memory.h"

#include <fstream>
#include <string>

std::uint64_t peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)); // "VmHWM:    123456 kB"
    }
    return 0;
}

#pragma once

#include <fstream>

namespace lab {

// Opens or closes ping sockets in the lab's client namespace for as long as it lives: closed,
// the echoes go through a raw socket. The lab opens them again afterwards.
class PingSockets
{
public:
    explicit PingSockets(bool open) { write(open ? "0 2147483647" : "1 0"); }
    ~PingSockets() { write("0 2147483647"); }
    PingSockets(const PingSockets &) = delete;
    PingSockets &operator=(const PingSockets &) = delete;

private:
    static void write(const char *range)
    {
        std::ofstream("/proc/sys/net/ipv4/ping_group_range") << range << std::flush;
    }
};

} // namespace lab

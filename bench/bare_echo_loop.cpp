#include "bench/bare_echo_loop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

std::uint64_t bareEchoLoop(const AddressRange &range, int timeoutMs)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        throw std::runtime_error(std::string("cannot open a ping socket: ") + std::strerror(errno));

    // A ping socket fills in the identifier and the checksum itself.
    std::array<std::uint8_t, 56> request{};
    request[0] = 8; // echo request
    std::array<std::uint8_t, 1500> reply{};
    std::uint16_t sequence = 0;
    std::uint64_t replies = 0;

    RangeWalker walker(range);
    Octets address;
    while (walker.next(address)) {
        ++sequence;
        request[6] = static_cast<std::uint8_t>(sequence >> 8);
        request[7] = static_cast<std::uint8_t>(sequence);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(static_cast<std::uint32_t>(address[0]) << 24 |
                                   static_cast<std::uint32_t>(address[1]) << 16 |
                                   static_cast<std::uint32_t>(address[2]) << 8 |
                                   static_cast<std::uint32_t>(address[3]));
        sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr *>(&to),
               sizeof to);
        pollfd watched{fd, POLLIN, 0};
        if (poll(&watched, 1, timeoutMs) > 0 &&
            recv(fd, reply.data(), reply.size(), MSG_DONTWAIT) > 0)
            ++replies;
    }
    close(fd);
    return replies;
}

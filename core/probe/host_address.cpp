#include "core/probe/host_address.h"

#include "core/range/address_range.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdint>
#include <memory>

namespace {

struct AddrinfoFree
{
    void operator()(addrinfo *list) const { freeaddrinfo(list); }
};

} // namespace

std::optional<in_addr> parseDottedAddress(std::string_view text)
{
    const std::optional<std::uint32_t> hostOrder = addressFromDotted(text);
    if (!hostOrder)
        return std::nullopt;
    in_addr address{};
    address.s_addr = htonl(*hostOrder);
    return address;
}

std::optional<in_addr> resolveHost(const std::string &host)
{
    if (const auto dotted = parseDottedAddress(host))
        return *dotted;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM; // one entry per address, not one per socket type
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return std::nullopt;
    const std::unique_ptr<addrinfo, AddrinfoFree> list(found);
    return reinterpret_cast<const sockaddr_in *>(list->ai_addr)->sin_addr;
}

std::string addressText(const in_addr &address)
{
    return dottedAddress(ntohl(address.s_addr));
}

bool isEchoDestination(const in_addr &address)
{
    const std::uint32_t host = ntohl(address.s_addr);
    const bool multicast = (host & 0xF000'0000U) == 0xE000'0000U;
    return host != 0 && host != 0xFFFF'FFFFU && !multicast;
}

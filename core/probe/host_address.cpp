#include "core/probe/host_address.h"

#include "core/range/decimal_text.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <memory>

namespace {

constexpr unsigned MaxOctet = 255;

std::optional<unsigned> parseOctet(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > MaxOctet) // also keeps a long run of digits from overflowing
            return std::nullopt;
    }
    return value;
}

struct AddrinfoFree
{
    void operator()(addrinfo *list) const { freeaddrinfo(list); }
};

} // namespace

std::optional<in_addr> parseDottedAddress(std::string_view text)
{
    std::array<unsigned, 4> octets{};
    for (std::size_t i = 0; i < octets.size(); ++i) {
        const bool last = i + 1 == octets.size();
        const std::size_t dot = last ? text.size() : text.find('.');
        if (dot == std::string_view::npos)
            return std::nullopt;
        const auto octet = parseOctet(text.substr(0, dot));
        if (!octet)
            return std::nullopt;
        octets[i] = *octet;
        text.remove_prefix(last ? dot : dot + 1);
    }
    const std::uint32_t hostOrder = octets[0] << 24 | octets[1] << 16 | octets[2] << 8 | octets[3];
    in_addr address{};
    address.s_addr = htonl(hostOrder);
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
    const std::uint32_t hostOrder = ntohl(address.s_addr);
    std::string text;
    text.reserve(INET_ADDRSTRLEN);
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (shift < 24)
            text += '.';
        appendDecimal(text, (hostOrder >> shift) & 0xFF);
    }
    return text;
}

bool isEchoDestination(const in_addr &address)
{
    const std::uint32_t host = ntohl(address.s_addr);
    const bool multicast = (host & 0xF000'0000U) == 0xE000'0000U;
    return host != 0 && host != 0xFFFF'FFFFU && !multicast;
}

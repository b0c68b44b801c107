#include "core/devices/wake_on_lan.h"

#include "core/lookup/mac_text.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<CardAddress> cardAddress(std::string_view macText)
{
    if (!isMacText(macText))
        return std::nullopt;
    CardAddress card{};
    for (std::size_t i = 0; i < card.size(); ++i)
        card[i] =
            static_cast<std::uint8_t>(hexDigit(macText[3 * i]) * 16 + hexDigit(macText[3 * i + 1]));
    return card;
}

std::vector<std::uint8_t> magicPacket(const CardAddress &card)
{
    std::vector<std::uint8_t> packet(6, 0xFF);
    for (int i = 0; i < 16; ++i)
        packet.insert(packet.end(), card.begin(), card.end());
    return packet;
}

int sendMagicPacket(const CardAddress &card, std::uint32_t broadcast, std::uint16_t port)
{
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return errno;
    const int on = 1;
    int failure = 0;
    if (setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        failure = errno;
    } else {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(broadcast);
        const std::vector<std::uint8_t> packet = magicPacket(card);
        if (sendto(socket, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr *>(&to),
                   sizeof to) < 0)
            failure = errno;
    }
    close(socket);
    return failure;
}

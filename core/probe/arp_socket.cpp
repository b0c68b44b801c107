#include "core/probe/arp_socket.h"

#include "core/probe/arp_reply_filter.h"
#include "core/probe/arrival_stamp.h"
#include "core/probe/held_sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if_arp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace {

// Room for an ARP body and its padding; longer frames are cut, never read further.
constexpr std::size_t KeptFrameBytes = 64;
// Holds the replies of a burst of thousands of requests (each frame costs its buffer's whole
// size, about 800 bytes, against the room), and bounds what a flood can queue. Above the
// system's limit for others, which the socket's owner may pass (CAP_NET_ADMIN); else it gets
// that limit.
constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;

bool setReceiveBuffer(int fd)
{
    const int buffer = ReceiveBufferBytes;
    return setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) == 0 ||
           setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer) == 0;
}

sockaddr_ll linkAddress(int interfaceIndex)
{
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ARP);
    address.sll_ifindex = interfaceIndex;
    return address;
}

} // namespace

ArpSocket::ArpSocket(int interfaceIndex)
    : interfaceIndex_(interfaceIndex), receiver_(KeptFrameBytes, CMSG_SPACE(sizeof(timespec)))
{
    // The probe program's own, opened before it gave up its capability: what queued since
    // then is old.
    fd_ = held_sockets::packetCopy(interfaceIndex);
    if (fd_ >= 0) {
        std::array<std::uint8_t, KeptFrameBytes> old{};
        while (recv(fd_, old.data(), old.size(), MSG_DONTWAIT | MSG_TRUNC) >= 0) {
        }
        return;
    }
    // Opened for no protocol, so that nothing is queued before the bind narrows it to ARP on
    // the one interface.
    fd_ = socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) {
        const int error = errno;
        throw ArpSocketUnavailable(
            "Cannot open a packet socket: " + std::system_category().message(error), error);
    }
    const sockaddr_ll own = linkAddress(interfaceIndex);
    if (bind(fd_, reinterpret_cast<const sockaddr *>(&own), sizeof own) != 0 ||
        !stampArrivals(fd_) || !setReceiveBuffer(fd_)) {
        const int error = errno;
        close(fd_);
        throw ArpSocketUnavailable(
            "Cannot bind a packet socket: " + std::system_category().message(error), error);
    }
}

bool ArpSocket::hold(int interfaceIndex)
{
    try {
        const ArpSocket socket(interfaceIndex);
        const int fd = fcntl(socket.fd_, F_DUPFD_CLOEXEC, 0);
        held_sockets::holdPacket(interfaceIndex, fd);
        return fd >= 0;
    } catch (const ArpSocketUnavailable &) {
        return false;
    }
}

ArpSocket::~ArpSocket()
{
    close(fd_);
}

int ArpSocket::trySendBroadcast(std::span<const std::uint8_t> frame)
{
    HardwareAddress everyone{};
    everyone.fill(0xFF);
    return trySend(frame, ETH_P_ARP, everyone);
}

int ArpSocket::trySendIpv4To(const HardwareAddress &card, std::span<const std::uint8_t> datagram)
{
    return trySend(datagram, ETH_P_IP, card);
}

int ArpSocket::trySend(std::span<const std::uint8_t> payload, std::uint16_t protocol,
                       const HardwareAddress &card)
{
    // The Ethernet header the kernel writes takes its type from here, not from the bind.
    sockaddr_ll to = linkAddress(interfaceIndex_);
    to.sll_protocol = htons(protocol);
    to.sll_halen = static_cast<unsigned char>(card.size());
    std::copy(card.begin(), card.end(), to.sll_addr);
    while (sendto(fd_, payload.data(), payload.size(), MSG_DONTWAIT,
                  reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

bool ArpSocket::keepOnlyRepliesTo(std::span<const in_addr> ourAddresses)
{
    std::vector<sock_filter> program = arpReplyFilter(ourAddresses);
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return setsockopt(fd_, SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof filter) == 0;
}

std::optional<HardwareAddress> ArpSocket::hardwareAddress() const
{
    // A packet socket names its interface's address as it is at the moment of asking.
    sockaddr_ll own{};
    socklen_t length = sizeof own;
    if (getsockname(fd_, reinterpret_cast<sockaddr *>(&own), &length) != 0 || own.sll_halen != 6)
        return std::nullopt;
    HardwareAddress hardware{};
    std::copy_n(own.sll_addr, hardware.size(), hardware.begin());
    return hardware;
}

unsigned ArpSocket::takeDrops()
{
    tpacket_stats stats{};
    socklen_t length = sizeof stats;
    if (getsockopt(fd_, SOL_PACKET, PACKET_STATISTICS, &stats, &length) != 0)
        return 0;
    return stats.tp_drops;
}

std::optional<ArpSocket::Frame> ArpSocket::receiveNow()
{
    sockaddr_ll from{};
    const ssize_t received = receiver_.receiveNow(fd_, &from, sizeof from);
    if (received < 0)
        return std::nullopt;
    Frame frame;
    frame.bytes = receiver_.bytes(static_cast<std::size_t>(received));
    frame.interfaceIndex = from.sll_ifindex;
    frame.toThisHost = from.sll_pkttype == PACKET_HOST || from.sll_pkttype == PACKET_BROADCAST ||
                       from.sll_pkttype == PACKET_MULTICAST;
    frame.arrived = receiver_.arrived();
    return frame;
}

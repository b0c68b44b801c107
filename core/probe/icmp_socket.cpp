#include "core/probe/icmp_socket.h"

#include "core/probe/arrival_stamp.h"
#include "core/probe/held_sockets.h"
#include "core/probe/host_address.h"
#include "core/probe/icmp_packet.h"
#include "core/probe/privileges.h"

#include <linux/icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

namespace {

using Kind = SocketKind;

constexpr std::size_t MaxDatagramSize = 65535;
constexpr std::size_t MaxIpOptionsSize = 40; // a header of at most 60 bytes

// What a user can do about a socket that cannot be opened, in a line.
constexpr const char *PermissionFix =
    " (allow ICMP with sysctl net.ipv4.ping_group_range or setcap cap_net_raw+ep on quillet-probe)";

std::string errorText(int error)
{
    return std::system_category().message(error);
}

// Only a refused permission is the user's to grant; other failures (no descriptor left,
// no memory) say what they are and nothing more.
bool permissionRefused(int error)
{
    return error == EACCES || error == EPERM;
}

// The path that setcap needs, as the user would type it: the probe program, which alone
// should hold the capability, where there is one, else where the package installs it; never
// the window, which must not hold it.
std::string programPath()
{
    return probeProgramBesideThisOne().value_or(installedProbeProgram());
}

std::string pingSocketAdvice()
{
    return "ping sockets are open to the groups in net.ipv4.ping_group_range; allow every "
           "group with: sysctl -w net.ipv4.ping_group_range=\"0 2147483647\"";
}

std::string rawSocketAdvice()
{
    return "raw sockets need the capability CAP_NET_RAW; grant it with: setcap cap_net_raw+ep " +
           programPath();
}

// Returns the descriptor, or -1 with errno set. A ping socket hands over the ICMP message
// alone; asked for them, it adds the IP options of the datagram as ancillary data, so that
// the whole datagram can be counted.
int openPingSocket()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return -1;
    const int on = 1;
    if (setsockopt(fd, SOL_IP, IP_RECVOPTS, &on, sizeof on) != 0 || !stampArrivals(fd)) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// The length of the IP options that came with a datagram of a ping socket.
std::size_t ipOptionsSize(msghdr &message)
{
    for (cmsghdr *entry = CMSG_FIRSTHDR(&message); entry != nullptr;
         entry = CMSG_NXTHDR(&message, entry)) {
        if (entry->cmsg_level == SOL_IP && entry->cmsg_type == IP_RECVOPTS)
            return entry->cmsg_len - CMSG_LEN(0);
    }
    return 0;
}

// Returns the descriptor, or -1 with errno set. The filter drops every ICMP type but the
// echo reply in the kernel, so our own requests on loopback and the error reports that
// routers send never reach us.
int openRawSocket()
{
    // The probe program's own, opened before it gave up its capability.
    if (const int copy = held_sockets::rawIcmpCopy(); copy >= 0)
        return copy;
    const int fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return -1;
    icmp_filter filter{};
    filter.data = ~(1U << IcmpEchoReply); // a set bit drops that type
    if (setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter) != 0 || !stampArrivals(fd)) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// A ping socket's identifier is the port it is bound to; binding it now, rather than at the
// first send, lets every request carry the identifier its replies will carry.
std::uint16_t boundIdentifier(int fd)
{
    sockaddr_in own{};
    own.sin_family = AF_INET;
    if (bind(fd, reinterpret_cast<const sockaddr *>(&own), sizeof own) != 0)
        return 0;
    socklen_t length = sizeof own;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&own), &length) != 0)
        return 0;
    return ntohs(own.sin_port);
}

// The errors that an ICMP error about one of the socket's echoes is turned into. With
// IP_RECVERR the kernel reports such an error on the socket's next send or receive too, which
// concerns that echo and not the socket.
bool isReportedError(int error)
{
    switch (error) {
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENOPROTOOPT:
    case ECONNREFUSED:
    case EMSGSIZE:
    case EOPNOTSUPP:
    case EHOSTDOWN:
    case ENONET:
    case EPROTO:
        return true;
    default:
        return false;
    }
}

} // namespace

IcmpSocket::IcmpSocket(SocketKind wanted)
    : receiver_(MaxDatagramSize, CMSG_SPACE(MaxIpOptionsSize) + CMSG_SPACE(sizeof(timespec)))
{
    int pingError = 0;
    if (wanted != Kind::RawSocket) {
        fd_ = openPingSocket();
        if (fd_ >= 0) {
            kind_ = Kind::PingSocket;
            identifier_ = boundIdentifier(fd_);
            return;
        }
        pingError = errno;
        if (wanted == Kind::PingSocket)
            throw IcmpSocketUnavailable(
                "Cannot open an ICMP ping socket: " + errorText(pingError) +
                    (permissionRefused(pingError) ? "; " + pingSocketAdvice() + "." : ""),
                NoSocketReason{Kind::PingSocket, pingError});
    }

    fd_ = openRawSocket();
    if (fd_ < 0) {
        const int rawError = errno;
        if (wanted == Kind::RawSocket)
            throw IcmpSocketUnavailable(
                "Cannot open a raw ICMP socket: " + errorText(rawError) +
                    (permissionRefused(rawError) ? "; " + rawSocketAdvice() + "." : ""),
                NoSocketReason{Kind::RawSocket, rawError});
        // The raw socket's reason is the last one met; where the ping socket is closed to
        // the user's group, both have the same cause.
        throw IcmpSocketUnavailable("Cannot open an ICMP socket: " + errorText(rawError) +
                                        (permissionRefused(rawError) ? PermissionFix : ""),
                                    NoSocketReason{Kind::Automatic, rawError});
    }
    kind_ = Kind::RawSocket;
    // Every raw socket sees every echo reply on the machine. Descriptors open at the same
    // time differ, so two clients of this process never share an identifier, and the
    // process id sets ours apart from other programs'.
    identifier_ = static_cast<std::uint16_t>(getpid() + fd_);
}

IcmpSocket::~IcmpSocket()
{
    if (fd_ >= 0)
        close(fd_);
}

bool IcmpSocket::holdRawSocket()
{
    const int fd = openRawSocket();
    held_sockets::holdRawIcmp(fd);
    return fd >= 0;
}

void IcmpSocket::send(const in_addr &target, std::span<const std::uint8_t> message)
{
    const int error = sendWith(target, message, 0);
    if (error == 0)
        return;
    // Unreachable networks, refused broadcasts and the like concern the destination.
    broken_ = broken_ || error == EBADF || error == ENOTSOCK;
    throw IcmpError(sendFailure(target, error));
}

int IcmpSocket::trySend(const in_addr &target, std::span<const std::uint8_t> message)
{
    return sendWith(target, message, MSG_DONTWAIT);
}

int IcmpSocket::sendWith(const in_addr &target, std::span<const std::uint8_t> message, int flags)
{
    // Refused as the kernel refuses a broadcast on a socket that did not ask for them.
    if (!isEchoDestination(target))
        return EACCES;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target;
    bool retried = false;
    while (sendto(fd_, message.data(), message.size(), flags,
                  reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        // An error reported about an earlier echo, not this one: once more, then it is ours.
        if (!retried && isReportedError(error) && clearedReportedErrors()) {
            retried = true;
            continue;
        }
        return error;
    }
    return 0;
}

void IcmpSocket::reportDrops()
{
    if (kind_ != Kind::RawSocket || reportsErrors_)
        return;
    const int on = 1;
    reportsErrors_ = setsockopt(fd_, SOL_IP, IP_RECVERR, &on, sizeof on) == 0;
}

// Takes every ICMP error waiting on the socket out of the way, so that the kernel reports
// none of them again and none takes room from the replies; tells whether there were any.
bool IcmpSocket::clearedReportedErrors()
{
    if (!reportsErrors_)
        return false;
    bool cleared = false;
    std::array<std::uint8_t, 576> ignored{};
    std::array<std::uint8_t, 512> control{};
    for (;;) {
        iovec into{ignored.data(), ignored.size()};
        msghdr message{};
        message.msg_iov = &into;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        if (recvmsg(fd_, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) {
            if (errno == EINTR)
                continue;
            return cleared;
        }
        cleared = true;
    }
}

std::string IcmpSocket::sendFailure(const in_addr &target, int error)
{
    return "Cannot send an echo request to " + addressText(target) + ": " + errorText(error) + ".";
}

int IcmpSocket::requestReceiveBuffer(int bytes)
{
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int granted = 0;
    socklen_t length = sizeof granted;
    getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &granted, &length);
    return granted;
}

bool IcmpSocket::waitReadable(int timeoutMs)
{
    pollfd watched{fd_, POLLIN, 0};
    const int ready = poll(&watched, 1, timeoutMs);
    if (ready < 0) {
        if (errno == EINTR)
            return false;
        fail("Cannot wait for the echo reply", errno);
    }
    if (ready == 0)
        return false;
    if (watched.revents & POLLNVAL)
        fail("Cannot wait for the echo reply", EBADF);
    return true; // readable, or an error that the next receive reports
}

std::optional<IcmpSocket::Datagram> IcmpSocket::receiveNow()
{
    sockaddr_in from{};
    ssize_t received = 0;
    for (;;) {
        received = receiver_.receiveNow(fd_, &from, sizeof from);
        if (received >= 0)
            break;
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            clearedReportedErrors(); // nothing else would take them
            return std::nullopt;
        }
        if (reportsErrors_ && isReportedError(error)) {
            clearedReportedErrors(); // about one of the echoes, not the socket
            continue;
        }
        fail("Cannot receive the echo reply", error);
    }

    const std::span<const std::uint8_t> bytes = receiver_.bytes(static_cast<std::size_t>(received));
    Datagram datagram;
    datagram.source = from.sin_addr;
    datagram.arrived = receiver_.arrived();
    if (kind_ == Kind::PingSocket) {
        datagram.icmp = bytes;
        datagram.bytes = static_cast<std::int32_t>(
            Ipv4MinHeaderSize + ipOptionsSize(receiver_.message()) + bytes.size());
    } else {
        datagram.icmp = icmpMessageOfDatagram(bytes);
        datagram.bytes = static_cast<std::int32_t>(received);
    }
    return datagram;
}

void IcmpSocket::fail(const std::string &what, int error)
{
    broken_ = true;
    throw IcmpError(what + ": " + errorText(error) + ".");
}

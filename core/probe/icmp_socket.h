#pragma once

#include "core/probe/icmp_packet.h"
#include "core/probe/icmp_types.h"
#include "core/probe/message_receiver.h"

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One open ICMP socket of either kind. A ping socket (SOCK_DGRAM) needs no privilege
// where net.ipv4.ping_group_range admits the user's group; the kernel then sets the
// identifier of each request, hands over only echo replies that carry it, and strips the
// IPv4 header. A raw socket needs CAP_NET_RAW and hands over whole datagrams; its filter
// lets only echo replies through, but those of every program on the machine.
class IcmpSocket
{
public:
    // A datagram as it arrived. Icmp points into the socket's buffer and stays valid
    // until the next receive; it is empty when the datagram could not be taken apart.
    struct Datagram
    {
        std::span<const std::uint8_t> icmp;
        in_addr source{};
        std::int32_t bytes = 0; // the whole IPv4 datagram, header and options included
        // When the kernel took the datagram in, on the steady clock: a reply that waited in
        // the socket while the reader was held up is judged by when it came, not when it
        // was read.
        std::chrono::steady_clock::time_point arrived;
    };

    // Opens a socket; Automatic tries a ping socket first, then a raw one. Throws
    // IcmpSocketUnavailable telling which permission is missing and how to grant it.
    explicit IcmpSocket(SocketKind wanted);
    // Opens a raw ICMP socket and holds it, so that every raw one opened from now on is the
    // same socket, also once this process has given up CAP_NET_RAW (see held_sockets.h).
    // False when it cannot be opened.
    static bool holdRawSocket();
    ~IcmpSocket();
    IcmpSocket(const IcmpSocket &) = delete;
    IcmpSocket &operator=(const IcmpSocket &) = delete;

    // PingSocket or RawSocket, never Automatic.
    SocketKind kind() const { return kind_; }

    // The identifier to write into requests. A ping socket overwrites it with its own.
    std::uint16_t identifier() const { return identifier_; }

    // A ping socket hands over only replies with its identifier and a valid checksum; a
    // raw socket hands over whatever echo reply arrived.
    KernelChecks kernelChecks() const
    {
        const bool ping = kind_ == SocketKind::PingSocket;
        return {.identifier = ping, .checksum = ping};
    }

    // Whether a failure showed that the socket itself is unusable, so that it must be
    // replaced; a failure that concerns only the destination leaves it usable.
    bool broken() const { return broken_; }

    // Sends one ICMP message. Throws IcmpError with the system's reason.
    void send(const in_addr &target, std::span<const std::uint8_t> message);

    // Sends one ICMP message without throwing and without waiting for room in the socket:
    // 0, or the system's error number (EAGAIN or ENOBUFS when the socket is full).
    int trySend(const in_addr &target, std::span<const std::uint8_t> message);

    // Makes the socket tell of a request that a queue on the way out dropped: the send then
    // fails with ENOBUFS. A ping socket always does; a raw socket does only when asked, and
    // then also receives the ICMP errors that its echoes bring back, which it takes out of
    // the way itself so that none of them ever fails a later send or receive.
    void reportDrops();

    // The message of a send that failed with error, as send() throws it.
    static std::string sendFailure(const in_addr &target, int error);

    // Asks for a receive buffer of the given size and gives the size the kernel granted
    // (it may double or cap the request).
    int requestReceiveBuffer(int bytes);

    // The descriptor, for waiting on it together with other descriptors.
    int descriptor() const { return fd_; }

    // Waits at most timeoutMs milliseconds for something to read: false when nothing came
    // or the wait was interrupted. Throws IcmpError.
    bool waitReadable(int timeoutMs);

    // Takes one datagram that has arrived, without waiting; nothing when none is there.
    // Throws IcmpError.
    std::optional<Datagram> receiveNow();

private:
    int sendWith(const in_addr &target, std::span<const std::uint8_t> message, int flags);
    bool clearedReportedErrors();
    // Marks the socket broken and throws IcmpError.
    [[noreturn]] void fail(const std::string &what, int error);

    int fd_ = -1;
    SocketKind kind_ = SocketKind::PingSocket;
    std::uint16_t identifier_ = 0;
    bool broken_ = false;
    bool reportsErrors_ = false; // a raw socket that receives ICMP errors of its own
    // Room for the largest IPv4 datagram and the IP options of a ping socket's datagram.
    MessageReceiver receiver_;
};

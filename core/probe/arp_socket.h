#pragma once

#include "core/probe/arp_frame.h"
#include "core/probe/message_receiver.h"

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

// A packet socket that sends and receives ARP frames on one interface (AF_PACKET,
// SOCK_DGRAM, bound to ETH_P_ARP and the interface's index): the kernel adds and strips the
// Ethernet header. It needs CAP_NET_RAW. Once told our addresses it keeps only the ARP replies
// to them, filtered in the kernel; what it hands over is still to be judged, not trusted. It
// also sends IPv4 datagrams straight to a card whose address an ARP reply gave, without the
// kernel's neighbour table.
class ArpSocket
{
public:
    // A frame as it arrived. Bytes point into the socket's buffer and stay valid until the
    // next receive; at most the first few dozen bytes of a frame are kept.
    struct Frame
    {
        std::span<const std::uint8_t> bytes;
        int interfaceIndex = 0;
        // Sent to this machine: to its hardware address, or broadcast or multicast, as the
        // kernel's own ARP takes frames; not one for another card, nor one we sent.
        bool toThisHost = false;
        std::chrono::steady_clock::time_point arrived;
    };

    // Throws ArpSocketUnavailable with the system's error number when the socket cannot be
    // opened or bound (without CAP_NET_RAW: EPERM).
    explicit ArpSocket(int interfaceIndex);
    ~ArpSocket();
    // Opens a packet socket on the interface and holds it, so that every one opened there
    // from now on is the same socket, also once this process has given up CAP_NET_RAW (see
    // held_sockets.h). False when it cannot be opened.
    static bool hold(int interfaceIndex);
    ArpSocket(const ArpSocket &) = delete;
    ArpSocket &operator=(const ArpSocket &) = delete;

    int interfaceIndex() const { return interfaceIndex_; }
    int descriptor() const { return fd_; }

    // Sends a frame to the Ethernet broadcast address without waiting for room: 0, or the
    // system's error number (EAGAIN or ENOBUFS when the interface's queue is full).
    int trySendBroadcast(std::span<const std::uint8_t> frame);

    // Sends an IPv4 datagram, header included, in a frame to card, as trySendBroadcast sends.
    int trySendIpv4To(const HardwareAddress &card, std::span<const std::uint8_t> datagram);

    // Keeps from now on only ARP replies whose target is one of these addresses (a segment's
    // storm of announcements then costs the socket no room). False when the kernel refused
    // the filter: every ARP frame still comes.
    bool keepOnlyRepliesTo(std::span<const in_addr> ourAddresses);

    // The interface's hardware address as it is now (it may be changed at any time);
    // nothing when the interface is gone.
    std::optional<HardwareAddress> hardwareAddress() const;

    // How many frames the kernel dropped for want of room in the socket's buffer since the
    // last call.
    unsigned takeDrops();

    // Takes one frame that has arrived, without waiting; nothing when none is there (or the
    // socket reported an error, such as the interface going down, which concerns no frame).
    std::optional<Frame> receiveNow();

private:
    int trySend(std::span<const std::uint8_t> payload, std::uint16_t protocol,
                const HardwareAddress &card);

    int fd_ = -1;
    int interfaceIndex_ = 0;
    MessageReceiver receiver_;
};

class ArpSocketUnavailable : public std::runtime_error
{
public:
    ArpSocketUnavailable(const std::string &what, int error)
        : std::runtime_error(what), error_(error)
    {}
    int error() const { return error_; }

private:
    int error_;
};

#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

// A packet socket that sends and receives ARP frames on one interface (AF_PACKET,
// SOCK_DGRAM, bound to ETH_P_ARP and the interface's index): the kernel adds and strips the
// Ethernet header. It needs CAP_NET_RAW. It sees every ARP frame of the segment, ours
// included, so what it hands over is to be judged, not trusted.
class ArpSocket
{
public:
    // A frame as it arrived. Bytes point into the socket's buffer and stay valid until the
    // next receive; at most the first few dozen bytes of a frame are kept.
    struct Frame
    {
        std::span<const std::uint8_t> bytes;
        int interfaceIndex = 0;
        bool toUs = false; // sent to this machine's own hardware address, not broadcast or ours
        std::chrono::steady_clock::time_point arrived;
    };

    // Throws ArpSocketUnavailable with the system's error number when the socket cannot be
    // opened or bound (without CAP_NET_RAW: EPERM).
    explicit ArpSocket(int interfaceIndex);
    ~ArpSocket();
    ArpSocket(const ArpSocket &) = delete;
    ArpSocket &operator=(const ArpSocket &) = delete;

    int interfaceIndex() const { return interfaceIndex_; }
    int descriptor() const { return fd_; }

    // Sends a frame to the Ethernet broadcast address without waiting for room: 0, or the
    // system's error number (EAGAIN or ENOBUFS when the interface's queue is full).
    int trySendBroadcast(std::span<const std::uint8_t> frame);

    // Takes one frame that has arrived, without waiting; nothing when none is there (or the
    // socket reported an error, such as the interface going down, which concerns no frame).
    std::optional<Frame> receiveNow();

private:
    int fd_ = -1;
    int interfaceIndex_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::vector<std::uint8_t> control_;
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

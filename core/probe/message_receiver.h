#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Reads one datagram at a time from a socket with recvmsg, into buffers kept for every read:
// its bytes, its sender's address and its ancillary data (the arrival stamp, IP options).
class MessageReceiver
{
public:
    // dataSize: room for the largest datagram kept; controlSize: room for the ancillary data
    // asked for, CMSG_SPACE of each item.
    MessageReceiver(std::size_t dataSize, std::size_t controlSize);

    // Reads one datagram without waiting, again when a signal interrupts the read; the
    // sender's address goes into from, fromSize bytes at most. Gives the byte count, or -1
    // with errno set (EAGAIN when nothing waits).
    ssize_t receiveNow(int fd, void *from, socklen_t fromSize);

    // The first count bytes of the datagram read last.
    std::span<const std::uint8_t> bytes(std::size_t count) const;
    // The header of the read last, for its ancillary data.
    msghdr &message() { return message_; }
    // When the datagram read last arrived, from its stamp (arrival_stamp.h).
    std::chrono::steady_clock::time_point arrived();

private:
    std::vector<std::uint8_t> data_;
    std::vector<std::uint8_t> control_;
    iovec into_{};
    msghdr message_{};
};

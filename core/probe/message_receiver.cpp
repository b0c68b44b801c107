#include "core/probe/message_receiver.h"

#include "core/probe/arrival_stamp.h"

#include <algorithm>
#include <cerrno>

MessageReceiver::MessageReceiver(std::size_t dataSize, std::size_t controlSize)
    : data_(dataSize), control_(controlSize)
{}

ssize_t MessageReceiver::receiveNow(int fd, void *from, socklen_t fromSize)
{
    into_ = iovec{data_.data(), data_.size()};
    message_ = msghdr{};
    message_.msg_name = from;
    message_.msg_iov = &into_;
    message_.msg_iovlen = 1;
    for (;;) {
        // The kernel shortens both lengths to what it wrote: each read starts with full room.
        message_.msg_namelen = fromSize;
        message_.msg_control = control_.data();
        message_.msg_controllen = control_.size();
        const ssize_t received = recvmsg(fd, &message_, MSG_DONTWAIT);
        if (received >= 0 || errno != EINTR)
            return received;
    }
}

std::span<const std::uint8_t> MessageReceiver::bytes(std::size_t count) const
{
    return {data_.data(), std::min(count, data_.size())};
}

std::chrono::steady_clock::time_point MessageReceiver::arrived()
{
    return arrivalTime(message_);
}

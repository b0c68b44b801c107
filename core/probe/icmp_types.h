#pragma once

#include <optional>
#include <stdexcept>
#include <string>

// The few names every layer of the echo path shares: the socket and the client name them,
// and neither has to include the other for them.

// Which ICMP socket an echo goes through.
enum class SocketKind
{
    Automatic,  // a ping socket where net.ipv4.ping_group_range allows it, else raw
    PingSocket, // SOCK_DGRAM, IPPROTO_ICMP
    RawSocket,  // SOCK_RAW, IPPROTO_ICMP: needs CAP_NET_RAW
};

// An echo that could not be made: a name that does not resolve, a socket that cannot be
// opened, an answer that cannot be decoded. The message is meant for the user.
class IcmpError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Why no ICMP socket could be opened: the kind asked for (Automatic when either would do)
// and the system's error number.
struct NoSocketReason
{
    SocketKind socket = SocketKind::Automatic;
    int error = 0;

    bool operator==(const NoSocketReason &) const = default;
};

// No ICMP socket can be opened at all, for lack of permission or otherwise: unlike the
// other errors, it concerns every echo, not just the one that raised it.
class IcmpSocketUnavailable : public IcmpError
{
public:
    using IcmpError::IcmpError;
    IcmpSocketUnavailable(const std::string &what, NoSocketReason reason)
        : IcmpError(what), reason_(reason)
    {}

    // Nothing where only the message crossed, as from the probe program.
    std::optional<NoSocketReason> reason() const { return reason_; }

private:
    std::optional<NoSocketReason> reason_;
};

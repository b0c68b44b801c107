#pragma once

#include <stdexcept>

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

// No ICMP socket can be opened at all, for lack of permission or otherwise: unlike the
// other errors, it concerns every echo, not just the one that raised it.
class IcmpSocketUnavailable : public IcmpError
{
public:
    using IcmpError::IcmpError;
};

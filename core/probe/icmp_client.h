#pragma once

#include "core/probe/icmp_packet.h"
#include "core/probe/icmp_types.h"

#include <chrono>

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// What one echo brought back. After a time-out the byte count is 0, the source
// "0.0.0.0" and the type 0; the round-trip time is then the time waited.
struct EchoReply
{
    std::int32_t byteCount = 0; // the whole IPv4 datagram with its header (76 for 56)
    std::string sourceAddress = "0.0.0.0";
    std::uint8_t messageType = 0;  // ICMP type of the reply: 0 for an echo reply
    std::uint32_t roundTripMs = 0; // milliseconds, from a monotonic clock
};

// Whole milliseconds of a time on the steady clock, as a reply record counts them.
std::uint32_t wholeMilliseconds(std::chrono::steady_clock::duration elapsed);

// The record of an echo that was answered by a datagram of bytes bytes from source, its
// round trip counted from sent to arrived.
EchoReply answeredReply(const in_addr &source, std::int32_t bytes,
                        std::chrono::steady_clock::time_point sent,
                        std::chrono::steady_clock::time_point arrived);

// The reason given for an echo target that names no IPv4 address.
std::string cannotResolveText(const std::string &host);

// The program's ICMP echo client over IPv4. One echo at a time: a second caller waits
// until the echo under way, with its reply handling, is over.
class IcmpClient
{
public:
    using SocketKind = ::SocketKind; // callers write IcmpClient::SocketKind

    explicit IcmpClient(SocketKind kind = SocketKind::Automatic);
    ~IcmpClient();
    IcmpClient(const IcmpClient &) = delete;
    IcmpClient &operator=(const IcmpClient &) = delete;

    // Size of the ICMP message of an echo request, in bytes.
    int packetSize() const { return static_cast<int>(EchoRequestSize); }

    // How long an echo waits for its reply, in milliseconds; 0 or below waits for nothing
    // (one look at what has arrived). Readable and writable from any thread.
    int receiveTimeout() const { return receiveTimeout_.load(); }
    void setReceiveTimeout(int milliseconds) { receiveTimeout_.store(milliseconds); }

    // The target of the last echo, as it was given.
    std::string lastTarget() const;

    // Called once per echo, on the thread that called ping, before ping returns. Set it
    // before the first echo.
    std::function<void(const EchoReply &)> onReply;

    // One echo to host, a dotted address (four numbers 0 to 255, used as it is) or a name
    // (resolved to IPv4). Only the reply to this very echo counts: from the address it
    // went to, with its identifier, sequence number, payload and a valid checksum.
    // Throws IcmpError, or IcmpSocketUnavailable when no socket can be opened; onReply is
    // then not called. True when the host answered.
    bool ping(const std::string &host);

    // The kind of socket the client has open, Automatic while none is open yet.
    SocketKind openSocketKind() const;

private:
    struct Socket;

    // Resolves host and makes one echo, opening the socket first if none is open.
    EchoReply echo(const std::string &host);

    const SocketKind wantedKind_;
    std::atomic<int> receiveTimeout_{1000};
    mutable std::mutex echoMutex_; // held for a whole echo and its reply handling
    mutable std::mutex hostMutex_; // guards host_ alone, so lastTarget() never waits for an echo
    std::string host_;
    std::unique_ptr<Socket> socket_; // opened by the first echo, kept for the next
    std::atomic<SocketKind> openKind_{SocketKind::Automatic}; // socket_'s kind, for any thread
};

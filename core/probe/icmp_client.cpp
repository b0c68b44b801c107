#include "core/probe/icmp_client.h"

#include "core/probe/host_address.h"
#include "core/probe/icmp_packet.h"
#include "core/probe/icmp_socket.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

std::uint32_t wholeMilliseconds(std::chrono::steady_clock::duration elapsed)
{
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

EchoReply answeredReply(const in_addr &source, std::int32_t bytes, Clock::time_point sent,
                        Clock::time_point arrived)
{
    EchoReply reply;
    reply.roundTripMs = wholeMilliseconds(arrived - sent);
    reply.byteCount = bytes;
    reply.sourceAddress = addressText(source);
    reply.messageType = IcmpEchoReply;
    return reply;
}

// The open socket with the request that goes out through it. Everything an echo needs is
// made here once: an echo to a dotted address that answers at once costs three system
// calls (send, poll, receive) and allocates nothing.
struct IcmpClient::Socket
{
    explicit Socket(SocketKind kind) : icmp(kind) { fillEchoPayload(request); }

    EchoReply echo(const in_addr &target, int timeoutMs);
    bool answersThisEcho(const IcmpSocket::Datagram &datagram, const in_addr &target) const;

    IcmpSocket icmp;
    std::array<std::uint8_t, EchoRequestSize> request{};
    std::uint16_t sequence = 0;
};

EchoReply IcmpClient::Socket::echo(const in_addr &target, int timeoutMs)
{
    ++sequence; // a reply that comes after its echo timed out no longer matches
    writeEchoRequestHeader(request, icmp.identifier(), sequence);

    const Clock::time_point sent = Clock::now();
    icmp.send(target, request);
    const Clock::time_point deadline = sent + std::chrono::milliseconds(std::max(timeoutMs, 0));

    // Takes in what has arrived until the reply is there or the time is up. Each datagram is
    // judged by when the kernel took it in, so a reply that waited in the socket while this
    // thread was held up counts if it came in time, and not if it came late. Every look reads
    // what came before it, and no more, so that a flood cannot stretch the wait; only then
    // may the time be up. A time-out of 0 or below takes one look and does not wait.
    for (;;) {
        const Clock::time_point lookedAt = Clock::now();
        while (const auto datagram = icmp.receiveNow()) {
            if (timeoutMs > 0 && datagram->arrived > deadline)
                break; // it and all behind it came too late
            if (answersThisEcho(*datagram, target))
                return answeredReply(datagram->source, datagram->bytes, sent, datagram->arrived);
            if (datagram->arrived > lookedAt)
                break;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || lookedAt >= deadline)
            break;
        icmp.waitReadable(static_cast<int>(left.count()));
    }

    EchoReply none;
    none.roundTripMs = wholeMilliseconds(Clock::now() - sent);
    return none;
}

// Whether the datagram is the reply to the echo under way, and not a reply to an earlier
// echo that came late, to another socket, from another host, or anything else.
bool IcmpClient::Socket::answersThisEcho(const IcmpSocket::Datagram &datagram,
                                         const in_addr &target) const
{
    return datagram.source.s_addr == target.s_addr &&
           answersEchoRequest(datagram.icmp, request, icmp.kernelChecks());
}

std::string cannotResolveText(const std::string &host)
{
    return "Cannot resolve \"" + host + "\": Host not found.";
}

IcmpClient::IcmpClient(SocketKind kind) : wantedKind_(kind) {}

IcmpClient::~IcmpClient() = default;

std::string IcmpClient::lastTarget() const
{
    std::lock_guard lock(hostMutex_);
    return host_;
}

bool IcmpClient::ping(const std::string &host)
{
    std::lock_guard lock(echoMutex_);
    {
        std::lock_guard hostLock(hostMutex_);
        host_ = host;
    }
    const EchoReply reply = echo(host);
    if (onReply)
        onReply(reply);
    return reply.byteCount != 0;
}

EchoReply IcmpClient::echo(const std::string &host)
{
    const std::optional<in_addr> target = resolveHost(host);
    if (!target)
        throw IcmpError(cannotResolveText(host));
    if (!socket_) {
        socket_ = std::make_unique<Socket>(wantedKind_);
        openKind_.store(socket_->icmp.kind());
    }
    try {
        return socket_->echo(*target, receiveTimeout());
    } catch (const IcmpError &) {
        if (socket_->icmp.broken()) { // the next echo opens a new one
            socket_.reset();
            openKind_.store(SocketKind::Automatic);
        }
        throw;
    }
}

IcmpClient::SocketKind IcmpClient::openSocketKind() const
{
    return openKind_.load();
}

// The hostile host of the network lab: answers every ICMP echo request that reaches its
// namespace with crafted replies, chosen by the address the request went to (see
// hostile_modes.h), and ARP requests for addresses where nobody lives with forged ones. Its own
// kernel must not answer echo (net.ipv4.icmp_echo_ignore_all=1).
//
//   hostile_responder READY_FILE
//
// Creates READY_FILE once it listens, then runs until it is killed.

#include "core/probe/icmp_packet.h"
#include "tests/lab/hostile_arp.h"
#include "tests/lab/hostile_modes.h"

#include <arpa/inet.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

namespace {

using lab::hostile::Mode;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::size_t IpHeaderSize = 20;
constexpr auto FloodAtMost = std::chrono::milliseconds(lab::hostile::FloodForAtMostMs);

struct Request
{
    in_addr from{};
    in_addr to{};
    Bytes icmp; // the echo request as it came
};

struct Reply
{
    Bytes icmp;
    in_addr from{};
    bool ipOptions = false;
};

int listening = -1; // echo requests, with their IP header
int sending = -1;   // whole IP datagrams, written here

void fail(const char *what)
{
    std::perror(what);
    std::exit(1);
}

void putU16(Bytes &bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

std::uint16_t getU16(const Bytes &bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

void fixChecksum(Bytes &icmp)
{
    putU16(icmp, 2, 0);
    putU16(icmp, 2, internetChecksum(icmp));
}

// Takes one echo request; false when none is there and waitMs has passed (-1: forever).
bool receive(Request &request, int waitMs)
{
    pollfd watched{listening, POLLIN, 0};
    if (poll(&watched, 1, waitMs) <= 0)
        return false;
    std::array<std::uint8_t, 65535> buffer{};
    const ssize_t size = recv(listening, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (size < static_cast<ssize_t>(IpHeaderSize))
        return false;
    const std::size_t headerSize = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;
    if (headerSize < IpHeaderSize ||
        headerSize + IcmpEchoHeaderSize > static_cast<std::size_t>(size))
        return false;
    std::memcpy(&request.from, &buffer[12], 4);
    std::memcpy(&request.to, &buffer[16], 4);
    request.icmp.assign(buffer.begin() + static_cast<std::ptrdiff_t>(headerSize),
                        buffer.begin() + size);
    return request.icmp[0] == IcmpEchoRequest;
}

Bytes wholeDatagram(const Reply &reply, const in_addr &to)
{
    const std::size_t headerSize = reply.ipOptions ? IpHeaderSize + 4 : IpHeaderSize;
    Bytes datagram(headerSize + reply.icmp.size(), 0);
    datagram[0] = static_cast<std::uint8_t>(0x40 | headerSize / 4);
    datagram[8] = 64; // time to live
    datagram[9] = IPPROTO_ICMP;
    // Length, identification and header checksum are the kernel's to fill in.
    std::memcpy(&datagram[12], &reply.from, 4);
    std::memcpy(&datagram[16], &to, 4);
    if (reply.ipOptions) {
        const std::array<std::uint8_t, 4> options = {1, 1, 1, 0}; // three NOPs, end of list
        std::copy(options.begin(), options.end(), datagram.begin() + IpHeaderSize);
    }
    std::copy(reply.icmp.begin(), reply.icmp.end(), datagram.begin() + headerSize);
    return datagram;
}

sockaddr_in addressedTo(const in_addr &to)
{
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr = to;
    return destination;
}

void send(const Reply &reply, const in_addr &to)
{
    const Bytes datagram = wholeDatagram(reply, to);
    const sockaddr_in destination = addressedTo(to);
    sendto(sending, datagram.data(), datagram.size(), 0,
           reinterpret_cast<const sockaddr *>(&destination), sizeof destination);
}

// The reply that the mode makes of a request; Correct for every mode that only changes
// when or how often the true reply goes out.
Reply craft(const Request &request, Mode mode)
{
    Reply reply{request.icmp, request.to, false};
    reply.icmp[0] = IcmpEchoReply;
    reply.icmp[1] = 0;
    const std::size_t payload = reply.icmp.size() - IcmpEchoHeaderSize;
    switch (mode) {
    case Mode::WrongIdentifier:
        putU16(reply.icmp, 4, getU16(reply.icmp, 4) ^ 0x8000);
        break;
    case Mode::WrongSequence:
        putU16(reply.icmp, 6, getU16(reply.icmp, 6) ^ 0x8000);
        break;
    case Mode::OtherSource:
        inet_pton(AF_INET, lab::hostile::OtherSourceAddress, &reply.from);
        break;
    case Mode::Truncated:
        reply.icmp.resize(IcmpEchoHeaderSize + payload / 2);
        break;
    case Mode::HeaderOnly:
        reply.icmp.resize(IcmpEchoHeaderSize);
        break;
    case Mode::AlteredPayload:
        if (payload > 0)
            reply.icmp.back() ^= 0x01;
        break;
    case Mode::LongerPayload:
        reply.icmp.insert(reply.icmp.end(), 8, 0x5A);
        break;
    case Mode::WithIpOptions:
        reply.ipOptions = true;
        break;
    default:
        break;
    }
    fixChecksum(reply.icmp);
    if (mode == Mode::BadChecksum)
        putU16(reply.icmp, 2, getU16(reply.icmp, 2) ^ 0x00FF); // never the same sum again
    return reply;
}

// Sends wrong replies of every kind in turn, in batches of one system call each, until the
// next request arrives, which it then gives back, or until the flood has gone on long
// enough. A full queue drops some of a batch now and then; the next batch goes out.
std::optional<Request> flood(const Request &request)
{
    std::vector<Bytes> wrong;
    for (Mode mode :
         {Mode::WrongIdentifier, Mode::WrongSequence, Mode::BadChecksum, Mode::OtherSource,
          Mode::Truncated, Mode::HeaderOnly, Mode::AlteredPayload, Mode::LongerPayload})
        wrong.push_back(wholeDatagram(craft(request, mode), request.from));

    sockaddr_in destination = addressedTo(request.from);
    constexpr std::size_t Batch = 256;
    std::array<iovec, Batch> parts{};
    std::array<mmsghdr, Batch> messages{};
    for (std::size_t i = 0; i < Batch; ++i) {
        Bytes &datagram = wrong[i % wrong.size()];
        parts[i] = {datagram.data(), datagram.size()};
        messages[i].msg_hdr.msg_name = &destination;
        messages[i].msg_hdr.msg_namelen = sizeof destination;
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }

    const Clock::time_point start = Clock::now();
    std::uint64_t sent = 0;
    std::optional<Request> next;
    while (Clock::now() - start < FloodAtMost) {
        const int batch = sendmmsg(sending, messages.data(), Batch, 0);
        sent += static_cast<std::uint64_t>(std::max(batch, 0));
        Request arrived;
        if (receive(arrived, 0)) {
            next = std::move(arrived);
            break;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::fprintf(stderr, "hostile responder: flood of %llu replies in %.2f s (%.0f/s)\n",
                 static_cast<unsigned long long>(sent), seconds,
                 static_cast<double>(sent) / seconds);
    return next;
}

// Answers one request; gives back a request that arrived meanwhile and is still to answer.
std::optional<Request> Answer(const Request &request)
{
    const auto mode = static_cast<Mode>(ntohl(request.to.s_addr) & 0xFF);
    switch (mode) {
    case Mode::Silent:
        return std::nullopt;
    case Mode::Flood:
        return flood(request);
    case Mode::Late:
        std::this_thread::sleep_for(std::chrono::milliseconds(lab::hostile::LateByMs));
        break;
    case Mode::Duplicated:
        send(craft(request, mode), request.from);
        break;
    default:
        break;
    }
    send(craft(request, mode), request.from);
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s READY_FILE\n", argv[0]);
        return 2;
    }
    listening = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (listening < 0)
        fail("raw ICMP socket");
    icmp_filter onlyRequests{};
    onlyRequests.data = ~(1U << IcmpEchoRequest);
    if (setsockopt(listening, SOL_RAW, ICMP_FILTER, &onlyRequests, sizeof onlyRequests) != 0)
        fail("ICMP filter");
    sending = socket(AF_INET, SOCK_RAW, IPPROTO_RAW);
    if (sending < 0)
        fail("raw IP socket");
    startHostileArp("lab0");
    std::ofstream(argv[1]).put('\n');

    std::optional<Request> pending;
    for (;;) {
        Request request;
        if (pending) {
            request = std::move(*pending);
            pending.reset();
        } else if (!receive(request, -1)) {
            continue;
        }
        pending = Answer(request);
    }
}

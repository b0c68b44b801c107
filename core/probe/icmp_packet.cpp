#include "core/probe/icmp_packet.h"

#include "core/probe/big_endian.h"

#include <algorithm>
#include <cstring>

std::uint16_t internetChecksum(std::span<const std::uint8_t> bytes)
{
    std::uint32_t sum = 0;
    std::size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2)
        sum += readBigEndian16(bytes, at);
    if (at < bytes.size())
        sum += static_cast<std::uint32_t>(bytes[at]) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

void fillEchoPayload(std::span<std::uint8_t> message)
{
    // A running byte pattern, so that a reply that echoes it is easy to spot in a capture.
    for (std::size_t at = IcmpEchoHeaderSize; at < message.size(); ++at)
        message[at] = static_cast<std::uint8_t>(at - IcmpEchoHeaderSize);
}

void writeEchoPayloadMark(std::span<std::uint8_t> message, std::uint64_t mark)
{
    for (std::size_t at = IcmpEchoHeaderSize; at < message.size() && at < IcmpEchoHeaderSize + 8;
         ++at, mark >>= 8)
        message[at] = static_cast<std::uint8_t>(mark & 0xFF);
}

void writeEchoRequestHeader(std::span<std::uint8_t> message, std::uint16_t identifier,
                            std::uint16_t sequence)
{
    message[0] = IcmpEchoRequest;
    message[1] = 0;
    writeBigEndian16(message, 2, 0);
    writeBigEndian16(message, 4, identifier);
    writeBigEndian16(message, 6, sequence);
    writeBigEndian16(message, 2, internetChecksum(message));
}

std::optional<IcmpEchoHeader> readEchoHeader(std::span<const std::uint8_t> message)
{
    if (message.size() < IcmpEchoHeaderSize)
        return std::nullopt;
    return IcmpEchoHeader{message[0], message[1], readBigEndian16(message, 4),
                          readBigEndian16(message, 6)};
}

bool answersEchoRequest(std::span<const std::uint8_t> message,
                        std::span<const std::uint8_t> request, KernelChecks checkedByKernel)
{
    const auto reply = readEchoHeader(message);
    const auto asked = readEchoHeader(request);
    if (!reply || !asked || reply->type != IcmpEchoReply || reply->code != 0 ||
        reply->sequence != asked->sequence)
        return false;
    if (!checkedByKernel.identifier && reply->identifier != asked->identifier)
        return false;
    if (!checkedByKernel.checksum && internetChecksum(message) != 0)
        return false;
    return std::ranges::equal(message.subspan(IcmpEchoHeaderSize),
                              request.subspan(IcmpEchoHeaderSize));
}

std::span<const std::uint8_t> icmpMessageOfDatagram(std::span<const std::uint8_t> datagram)
{
    if (datagram.size() < Ipv4MinHeaderSize || datagram[0] >> 4 != 4)
        return {};
    const std::size_t headerSize = static_cast<std::size_t>(datagram[0] & 0x0F) * 4;
    if (headerSize < Ipv4MinHeaderSize || headerSize > datagram.size())
        return {};
    return datagram.subspan(headerSize);
}

std::array<std::uint8_t, EchoDatagramSize>
echoDatagram(const in_addr &source, const in_addr &target,
             std::span<const std::uint8_t, EchoRequestSize> request, std::uint16_t identification)
{
    constexpr std::uint8_t Version4NoOptions = 0x45;
    constexpr std::uint16_t DontFragment = 0x4000;
    constexpr std::uint8_t TimeToLive = 64;
    constexpr std::uint8_t ProtocolIcmp = 1;
    std::array<std::uint8_t, EchoDatagramSize> datagram{};
    const std::span<std::uint8_t> header(datagram.data(), Ipv4MinHeaderSize);
    header[0] = Version4NoOptions;
    writeBigEndian16(header, 2, static_cast<std::uint16_t>(EchoDatagramSize));
    writeBigEndian16(header, 4, identification);
    writeBigEndian16(header, 6, DontFragment);
    header[8] = TimeToLive;
    header[9] = ProtocolIcmp;
    // Addresses are in network order already, as in_addr holds them.
    std::memcpy(&header[12], &source.s_addr, 4);
    std::memcpy(&header[16], &target.s_addr, 4);
    writeBigEndian16(header, 10, internetChecksum(header));
    std::copy(request.begin(), request.end(), datagram.begin() + Ipv4MinHeaderSize);
    return datagram;
}

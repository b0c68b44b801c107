#pragma once

#include <netinet/in.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The bytes of ICMP echo messages (RFC 792) and of the IPv4 datagrams that carry them.
// Multi-byte fields are in network byte order on the wire; these helpers take and give
// host-order values.

inline constexpr std::uint8_t IcmpEchoReply = 0;
inline constexpr std::uint8_t IcmpEchoRequest = 8;

// Type, code, checksum, identifier and sequence number.
inline constexpr std::size_t IcmpEchoHeaderSize = 8;
// The ICMP message of every echo request this program sends, header and payload.
inline constexpr std::size_t EchoRequestSize = 56;

// An IPv4 header without options; a ping socket hands over no header, so this and the
// options it reports are what the datagram is taken to have carried.
inline constexpr std::size_t Ipv4MinHeaderSize = 20;

// An echo request with its IPv4 header, as it goes onto a link in a frame of our own.
inline constexpr std::size_t EchoDatagramSize = Ipv4MinHeaderSize + EchoRequestSize;

struct IcmpEchoHeader
{
    std::uint8_t type = 0;
    std::uint8_t code = 0;
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
};

// The Internet checksum (RFC 1071): the one's complement of the one's-complement sum of
// the bytes taken as 16-bit words, an odd last byte padded with zero.
std::uint16_t internetChecksum(std::span<const std::uint8_t> bytes);

// Fills the payload of an echo request, everything after the header. Done once per
// socket: only the header changes from one echo to the next.
void fillEchoPayload(std::span<std::uint8_t> message);

// Writes a mark into the first eight bytes of the payload (fewer when the payload is
// shorter). A sender that changes its mark from one run of echoes to the next never takes a
// late reply to an earlier run for a reply to a later one, even when the identifier and the
// sequence number repeat.
void writeEchoPayloadMark(std::span<std::uint8_t> message, std::uint64_t mark);

// Writes the header of an echo request with its checksum over the whole message.
// message holds at least IcmpEchoHeaderSize bytes, its payload already filled.
void writeEchoRequestHeader(std::span<std::uint8_t> message, std::uint16_t identifier,
                            std::uint16_t sequence);

// The header of an ICMP echo message, or nothing when the message is too short for one.
std::optional<IcmpEchoHeader> readEchoHeader(std::span<const std::uint8_t> message);

// Which parts of a reply the kernel has already checked before handing it over.
struct KernelChecks
{
    bool identifier = false; // a ping socket hands over only replies that carry its own
    bool checksum = false;   // a ping socket drops replies whose checksum is wrong
};

// Whether message is the echo reply to request: type and code 0, the request's identifier
// and sequence number, a valid checksum and the request's payload, byte for byte and no
// more or less. What the kernel has checked is not checked again.
bool answersEchoRequest(std::span<const std::uint8_t> message,
                        std::span<const std::uint8_t> request, KernelChecks checkedByKernel);

// The ICMP message inside an IPv4 datagram as a raw socket hands it over, or an empty
// span when the bytes are no well-formed IPv4 datagram.
std::span<const std::uint8_t> icmpMessageOfDatagram(std::span<const std::uint8_t> datagram);

// The IPv4 datagram that carries request from source to target, as the kernel would send it
// from a socket: no options, not to be fragmented, a time to live of 64, its header's
// checksum. identification tells apart datagrams of the same addresses (a datagram that is
// never fragmented needs no more).
std::array<std::uint8_t, EchoDatagramSize>
echoDatagram(const in_addr &source, const in_addr &target,
             std::span<const std::uint8_t, EchoRequestSize> request, std::uint16_t identification);

#pragma once

#include <cstdint>
#include <string>

// The hostile host of the network lab (tests/lab/hostile_responder.cpp): its kernel answers
// no echo, and the responder answers each echo request with crafted replies. What it sends
// depends on the address that the request went to: 198.18.7.N answers in mode N.
namespace lab::hostile {

enum class Mode : std::uint8_t
{
    Correct = 1,         // the one true reply
    WrongIdentifier = 2, // the identifier changed
    WrongSequence = 3,   // the sequence number changed
    BadChecksum = 4,     // a checksum that does not add up
    OtherSource = 5,     // the true reply, sent from OtherSourceAddress
    Truncated = 6,       // only the first half of the payload
    HeaderOnly = 7,      // no payload at all: 28 bytes in all
    AlteredPayload = 8,  // one byte of the payload changed, checksum fixed up
    LongerPayload = 9,   // eight bytes more than were sent
    WithIpOptions = 10,  // the true reply with 4 bytes of IP options: 80 bytes in all
    Late = 11,           // the true reply, 400 ms after the request
    Duplicated = 12,     // the true reply, twice
    Flood = 13,          // wrong replies as fast as it can until the next request comes
    Silent = 14,         // nothing
};

inline constexpr int LateByMs = 400;
inline constexpr std::uint32_t FloodForAtMostMs = 10000; // should no next request come
inline constexpr const char *OtherSourceAddress = "198.18.7.99";
inline constexpr const char *ClientAddress = "198.18.7.254"; // the client's end of the link

inline std::string addressOf(Mode mode)
{
    return "198.18.7." + std::to_string(static_cast<int>(mode));
}

// What the responder does for ARP, beside its kernel (which answers ARP for 198.18.7.1-14 and
// 198.18.7.106): for each request for 198.18.7.N it answers in ARP mode N.
enum class ArpMode : std::uint8_t
{
    Gratuitous = 101,    // gratuitous replies for the address, before and after the request
    NotAsked = 102,      // a reply naming another address (NotAskedOffset further) instead
    Truncated = 103,     // the true-looking reply, cut to 20 bytes
    AfterDeadline = 104, // the true-looking reply, ArpLateByMs after the request
    Flood = 105,         // ArpFloodPerSecond wrong replies a second for ArpFloodForMs
    // A live host (its echo gets the true reply): after its kernel's true ARP reply, a second
    // one from ForgedMac, SecondReplyAfterMs later.
    SecondMac = 106,
    // Live hosts whose true answers look odd (198.18.7.107-109, on the hostile host's loopback,
    // so that its kernel answers their echoes but never their ARP): answered from the hostile
    // host's own card, by broadcast with a broadcast target card, with a target card of
    // zeros, or with another card's as the target card.
    BroadcastAnswer = 107,
    ZeroTargetCard = 108,
    OtherTargetCard = 109,
};

inline constexpr int NotAskedOffset = 50;
inline constexpr int ArpLateByMs = 700;
inline constexpr int ArpFloodPerSecond = 100000;
inline constexpr int ArpFloodForMs = 3000;
inline constexpr int GratuitousEveryMs = 50;
inline constexpr int SecondReplyAfterMs = 20;
inline constexpr const char *HostileMac = "02-1A-00-00-07-01"; // the kernel's true answer
inline constexpr std::uint8_t ForgedMac[6] = {0x02, 0x1a, 0x00, 0x00, 0x07, 0x99};
inline constexpr std::uint8_t OwnMac[6] = {0x02, 0x1a, 0x00, 0x00, 0x07, 0x01}; // HostileMac

inline std::string addressOf(ArpMode mode)
{
    return "198.18.7." + std::to_string(static_cast<int>(mode));
}

} // namespace lab::hostile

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

} // namespace lab::hostile

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The answers that the lab's name responder (tests/lab/name_responder.cpp) gives to the
// name questions Quillet asks a host itself, true ones and crafted ones; the core's tests
// read the same bytes without a network.
namespace lab::names {

using Bytes = std::vector<std::uint8_t>;

// How an answer to an mDNS or LLMNR PTR query is made wrong.
enum class DnsCraft : std::uint8_t
{
    Correct,
    WrongId,           // another query's id
    OtherAddress,      // question and record for another address's reverse name
    NotResponse,       // the response bit clear
    Truncated,         // cut off halfway
    TruncatedFlag,     // whole, but marked truncated
    ErrorCode,         // rcode "no such name", with the record all the same
    NoQuestion,        // the question left out
    CompressionLoop,   // the name a pointer to itself
    PointerOutside,    // the name a pointer past the end of the datagram
    NameTooLong,       // a name of 306 bytes
    LabelOverrun,      // a label longer than what is left of the datagram
    DataLengthOverrun, // the record's data length past the end of the datagram
    ControlCharacter,  // a BEL inside the name
    DirectionOverride, // U+202E inside the name
    Comma,             // a comma inside the name
    Formula,           // a name that begins with "="
    InvalidUtf8,       // a byte sequence that is no UTF-8
    DotInLabel,        // a label that holds a dot
    RootName,          // the root name alone
    CountOverrun,      // more records counted than the datagram holds
    Count
};

// How an answer to a NetBIOS node status request is made wrong.
enum class NetBiosCraft : std::uint8_t
{
    Correct,
    WrongId,           // another request's id
    NotResponse,       // the response bit clear
    ErrorCode,         // a negative response
    CountBeyondPacket, // a name count larger than the names that follow
    Truncated,         // cut off halfway
    GroupNameOnly,     // only the workgroup's name
    OtherName,         // the record for a name other than "*"
    ControlCharacter,  // a BEL inside the name
    Formula,           // a name that begins with "@"
    NonAscii,          // a name in UTF-8 beyond ASCII
    Count
};

// The answer to an mDNS or LLMNR PTR query as it was received, naming name.
Bytes dnsAnswer(std::span<const std::uint8_t> query, const std::string &name, DnsCraft craft);

// The answer to a NetBIOS node status request as it was received, with name as the
// workstation's.
Bytes netBiosAnswer(std::span<const std::uint8_t> request, const std::string &name,
                    NetBiosCraft craft);

// The text that the client should show for a correct answer's name of each kind.
inline constexpr const char *WorkgroupName = "LABGROUP";

} // namespace lab::names

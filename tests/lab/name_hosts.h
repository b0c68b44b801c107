#pragma once

#include "tests/lab/name_answers.h"

#include <iterator>
#include <string>

// The hosts of the lab that name themselves when asked (tests/lab/name_responder.cpp), on a
// network of their own on the lab's segment, 198.18.5.0/24 (the client is 198.18.5.254).
// All of them answer echo and none has a reverse name, unless said otherwise.
namespace lab::names {

inline constexpr const char *MdnsHost = "198.18.5.1"; // answers mDNS only
inline constexpr const char *MdnsHostName = "mdns-host.local";
inline constexpr const char *NetBiosHost = "198.18.5.2"; // answers NetBIOS only
inline constexpr const char *NetBiosHostName = "NETBIOS-HOST";
inline constexpr const char *LlmnrHost = "198.18.5.3"; // answers LLMNR only
inline constexpr const char *LlmnrHostName = "llmnr-host";
// Answers all three, each with a name of its own.
inline constexpr const char *AllThreeHost = "198.18.5.4";
inline constexpr const char *AllThreeMdnsName = "all-mdns.local";
inline constexpr const char *AllThreeNetBiosName = "ALL-NETBIOS";
inline constexpr const char *AllThreeLlmnrName = "all-llmnr";
inline constexpr const char *SilentNamesHost = "198.18.5.5"; // answers no name question
// Has a reverse name, and answers mDNS with another.
inline constexpr const char *ReverseNamedHost = "198.18.5.6";
inline constexpr const char *ReverseNamedHostName = "reverse-named.lab.test";
inline constexpr const char *ReverseNamedHostMdnsName = "not-this-one.local";

// 198.18.5.(DnsCraftsFrom + craft) answers mDNS and LLMNR crafted so (DnsCraft::Correct
// truly, with CraftedHostName), and no NetBIOS; 198.18.5.(NetBiosCraftsFrom + craft)
// answers NetBIOS crafted so, and nothing else.
inline constexpr int DnsCraftsFrom = 20;
inline constexpr int NetBiosCraftsFrom = 60;
inline constexpr const char *CraftedHostName = "crafted";

// 198.18.5.(DeliveriesFrom + delivery) answers all three truly (with CraftedHostName), but
// delivered wrong.
enum class Delivery : std::uint8_t
{
    OtherSource, // from OtherSourceAddress
    OtherPort,   // from a port other than the protocol's
    Late,        // LateByMs after the question, past the client's wait
    Flood,       // FloodCount answers with other ids, then nothing
    Count
};
inline constexpr int DeliveriesFrom = 80;
inline constexpr const char *OtherSourceAddress = "198.18.5.99";
inline constexpr int LateByMs = 600;
inline constexpr int FloodCount = 2000;

// 198.18.5.(HostileNamesFrom + i) answers mDNS alone with HostileNames[i].sent, a name made
// to fool the reader, the log or a spreadsheet; shown: what the table shows of it, "Unknown"
// where it is refused.
struct HostileName
{
    const char *sent;
    const char *shown;
    bool mixesScripts; // the name's tooltip warns of it
};
inline constexpr int HostileNamesFrom = 100;
inline constexpr HostileName HostileNames[] = {
    {"printer-on-the-second-floor<img src=/dev/zero>",
     "printer-on-the-second-floor<img src=/dev/zero>", false},
    {"<b>bold</b><img src=/usr/share/pixmaps/debian-logo.png>",
     "<b>bold</b><img src=/usr/share/pixmaps/debian-logo.png>", false},
    {"pc2\u2029ICMP: Received 64 bytes from 198.18.9.8 in 0 msecs", "Unknown", false},
    {"pc3\u2028ICMP: Received 64 bytes from 198.18.9.8 in 0 msecs", "Unknown", false},
    {"pc4\u0085ICMP: Received 64 bytes from 198.18.9.8 in 0 msecs", "Unknown", false},
    {"\uFEFF=1+1", "Unknown", false},
    {"pay\u200Bpal", "Unknown", false},
    {"print\u00ADer", "Unknown", false},
    {"pc\U000E0001\U000E0061", "Unknown", false},
    {"pc;=cmd|' /C calc'!A0", "Unknown", false},
    {"p\u0430ypal", "p\u0430ypal", true}, // a Cyrillic "a"
    {"kitchen;tv", "kitchen;tv", false},
};
inline constexpr int HostileNameCount = static_cast<int>(std::size(HostileNames));

// 198.18.5.(GuesserHost) answers mDNS with GuesserName, and at once sends the asker, to the
// port the question came from, an mDNS answer naming VictimHost ForgedName from VictimHost's
// address for every id there is. VictimHost answers no name question itself.
inline constexpr int GuesserHost = 120;
inline constexpr int VictimHost = 121;
inline constexpr const char *GuesserName = "guesser.local";
inline constexpr const char *ForgedName = "forged.local";

// The one card of every named host, and another card on the same segment (198.18.5.122,
// which answers no name question) that a test sends forged frames from.
inline constexpr const char *NamedHostsMac = "02-1A-00-00-05-01";
inline constexpr const char *ForgerMac = "02-1A-00-00-05-7A";

inline std::string hostAt(int last)
{
    return "198.18.5." + std::to_string(last);
}
inline std::string craftedHost(DnsCraft craft)
{
    return hostAt(DnsCraftsFrom + static_cast<int>(craft));
}
inline std::string craftedHost(NetBiosCraft craft)
{
    return hostAt(NetBiosCraftsFrom + static_cast<int>(craft));
}
inline std::string deliveryHost(Delivery delivery)
{
    return hostAt(DeliveriesFrom + static_cast<int>(delivery));
}

} // namespace lab::names

#pragma once

#include <cstdlib>

// The hosts of the network lab that tests/lab/lab.sh builds. Tests that need them run
// only when QUILLET_LAB is set, that is inside the lab's client namespace.
namespace lab {

inline constexpr const char *Client = "198.18.0.1";
inline constexpr const char *ClientMac = "02-1A-00-00-00-01";
inline constexpr const char *ClientName = "client.lab.test";

inline constexpr const char *EchoHost = "198.18.0.2";
inline constexpr const char *EchoHostMac = "02-1A-2B-3C-4D-5E";
inline constexpr const char *EchoHostName = "echo-host.lab.test";

inline constexpr const char *SilentHost = "198.18.0.3";
inline constexpr const char *SilentHostName = "silent-host.lab.test";

inline constexpr const char *Vacant = "198.18.0.4";

inline constexpr const char *NamelessHost = "198.18.0.5";
inline constexpr const char *NamelessHostMac = "02-1A-00-00-00-05";

// An address two cards claim; both answer ARP and ignore echo.
inline constexpr const char *Conflict = "198.18.0.66";
inline constexpr const char *ConflictMacs[] = {"02-1A-00-00-00-03", "02-1A-00-00-00-66"};

// A host that answers echo, which a test may move to another address of the segment (see
// moveMover in the tests that do).
inline constexpr const char *Mover = "198.18.0.77";
inline constexpr const char *MoverMac = "02-1A-00-00-00-77";
inline constexpr const char *MovedTo = "198.18.0.78";

inline constexpr const char *SilentHostMac = "02-1A-00-00-00-03";

inline constexpr const char *Router = "198.18.0.254";
inline constexpr const char *FarHost = "198.18.1.2";
inline constexpr const char *FarHostName = "far-host.lab.test";

// A wide on-link network, far larger than the kernel's neighbour table, where only these
// answer.
inline constexpr const char *WideFirst = "198.18.16.1";
inline constexpr const char *WideLast = "198.18.31.254";
inline constexpr const char *WideLive[] = {"198.18.16.1", "198.18.20.5", "198.18.31.200"};

// Many live hosts on one network of the segment, all of them addresses of the echo host.
inline constexpr const char *ManyLiveFirst = "198.18.12.1";
inline constexpr const char *ManyLiveLast = "198.18.12.250";
inline constexpr int ManyLiveCount = 250;

inline bool present()
{
    return std::getenv("QUILLET_LAB") != nullptr;
}

} // namespace lab

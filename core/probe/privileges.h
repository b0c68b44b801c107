#pragma once

#include <optional>
#include <string>

// What this process may do on the network, and where the small program lives that may do
// more: the window never holds a capability itself (a plugin it loads would inherit it), so
// raw ICMP and ARP on a link are left to the probe program, which alone is given
// CAP_NET_RAW.

inline constexpr const char *ProbeProgramName = "quillet-probe";

// Why a parallel sweep cannot ask a local link by ARP itself, as it would with CAP_NET_RAW:
// neither this process nor a probe program may open the packet socket.
enum class NoArpReason
{
    ProbeMissing,
    ProbeLacksCapability,
};

// Whether the calling thread may open raw and packet sockets (root, or CAP_NET_RAW given).
bool thisThreadHoldsRawCapability();

// Whether an unprivileged ping socket opens here (net.ipv4.ping_group_range admits us).
bool pingSocketOpens();

// The path of this program, as the kernel knows it.
std::string thisProgramPath();

// The probe program that belongs to this one: where the package installs it relative to
// this program, else beside it (a build folder). Nothing when neither exists.
std::optional<std::string> probeProgramBesideThisOne();

// Where the package installs the probe program, seen from this program, whether or not it is
// there: /usr/libexec/quillet/quillet-probe for /usr/bin/quillet.
std::string installedProbeProgram();

#pragma once

#include <chrono>
#include <optional>
#include <string>

// Finds the hardware address of an IPv4 host in the kernel's neighbour table (or of one of
// this machine's own interfaces). On success replaces address with the MAC text, six
// bytes as upper-case hex pairs joined by "-", and returns true; otherwise leaves it as it
// is and returns false. Safe from any thread; never throws.
bool lookUpMacAddress(std::string &address);

// The MAC text of an on-link IPv4 host that answered ARP within the last `within` (see
// findNeighbourAnsweredWithin); nothing otherwise. Sends nothing to the network. Safe
// from any thread; never throws.
std::optional<std::string> lookUpArpAnswer(const std::string &address,
                                           std::chrono::milliseconds within);

// The host name that reverse resolution gives for an IPv4 address in dotted form, or the
// empty text when there is none or it is no name to show (isShowableName). Safe from any thread;
// never throws.
std::string lookUpHostName(const std::string &address);

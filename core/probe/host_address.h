#pragma once

#include <netinet/in.h>

#include <optional>
#include <string>
#include <string_view>

// The address of a dotted text as addressFromDotted reads it, or nothing for any other text.
std::optional<in_addr> parseDottedAddress(std::string_view text);

// The IPv4 address of an echo target: a dotted address is taken as it is, without asking
// the resolver; any other text, the empty one included, goes to the system's resolver.
// Nothing when that finds no IPv4 address.
std::optional<in_addr> resolveHost(const std::string &host);

// Whether an echo may go to the address: not to 0.0.0.0, the limited broadcast
// 255.255.255.255 or a multicast group (224.0.0.0/4), which ping too refuses unless asked
// for broadcasts; a subnet's own broadcast the kernel refuses by itself.
bool isEchoDestination(const in_addr &address);

// The dotted text of an address, as the reply record carries it.
std::string addressText(const in_addr &address);

#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The reverse-lookup question that mDNS (a legacy unicast query to port 5353) and LLMNR
// (port 5355) ask of a host itself, and the name read from its answer. Both speak the DNS
// wire format, which ldns reads.

// "4.3.2.1.in-addr.arpa" for 1.2.3.4.
std::string reverseName(const in_addr &address);

// A standard query, without recursion, for the PTR record of the address's reverse name.
std::vector<std::uint8_t> ptrQuery(const in_addr &address, std::uint16_t id);

// The host name in an answer to ptrQuery(address, id), written as a reverse lookup writes
// it ("printer.local", without the root's dot); nothing unless the datagram is a whole,
// untruncated, successful response with that id, repeating exactly that one question, and
// has a PTR record of the class IN for the reverse name whose target isShowableName. The
// cache-flush bit that mDNS sets in a record's class is allowed.
std::optional<std::string> ptrAnswerName(std::span<const std::uint8_t> datagram,
                                         const in_addr &address, std::uint16_t id);

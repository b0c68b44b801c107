#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <linux/netlink.h>

// Sees one message of a routing-table dump: its type (RTM_NEW...) and the bytes after the
// netlink header. Returns false when it has seen enough and the dump may end early.
using RouteMessageVisitor = std::function<bool(std::uint16_t type, std::span<const std::byte>)>;

// Sees one attribute of a message: its type and its value.
using RouteAttributeVisitor = std::function<void(std::uint16_t type, std::span<const std::byte>)>;

// How far a dump has come after one datagram from the kernel.
enum class DumpState
{
    Going,    // more datagrams follow
    Finished, // the dump ended, or the visitor has seen enough
    Failed,   // the kernel reported an error, or the datagram is malformed
};

// Hands every message of the dump in one datagram from the kernel to visit, in order, and
// keeps the dump's own control messages for itself.
DumpState visitDumpDatagram(std::span<const std::byte> datagram, const RouteMessageVisitor &visit);

// Asks the kernel over a fresh rtnetlink socket for a dump of one of its tables
// (RTM_GETNEIGH, RTM_GETADDR, RTM_GETLINK), with body as the request's fixed header, and
// hands every answering message to visit. Returns false when the socket cannot be used or
// the kernel reports an error. Owns nothing after it returns, so any thread may call it.
bool dumpRouteTable(std::uint16_t requestType, std::span<const std::byte> body,
                    const RouteMessageVisitor &visit);

// Asks the kernel over a fresh rtnetlink socket one question that has one answer (an
// RTM_GETROUTE for one address, say), with body as the request's fixed header and its
// attributes, and hands the answering message to visit. Returns false when the socket
// cannot be used or the kernel reports an error (no route to the address, say).
bool askRouteTable(std::uint16_t requestType, std::span<const std::byte> body,
                   const RouteMessageVisitor &visit);

// Walks the attributes that follow a message's fixed header; stops at the first one whose
// length does not fit.
void forEachRouteAttribute(std::span<const std::byte> attributes,
                           const RouteAttributeVisitor &visit);

// A message split into its fixed header (ndmsg, ifaddrmsg, ifinfomsg) and its attributes.
template <class Header> struct RouteMessage
{
    Header header;
    std::span<const std::byte> attributes;
};

// Nothing when the message is too short for its header. Copies the header out, so the
// bytes need no particular alignment.
template <class Header>
std::optional<RouteMessage<Header>> splitRouteMessage(std::span<const std::byte> payload)
{
    if (payload.size() < sizeof(Header))
        return std::nullopt;
    RouteMessage<Header> message{};
    std::memcpy(&message.header, payload.data(), sizeof(Header));
    const std::size_t attributesStart = NLMSG_ALIGN(sizeof(Header));
    if (attributesStart < payload.size())
        message.attributes = payload.subspan(attributesStart);
    return message;
}

// Whether an attribute's value holds exactly the bytes of value (an address, say).
template <class Value> bool attributeHolds(std::span<const std::byte> attribute, const Value &value)
{
    return attribute.size() == sizeof value &&
           std::memcmp(attribute.data(), &value, sizeof value) == 0;
}

// An attribute's value as bytes of its own (a hardware address, say).
inline std::vector<std::uint8_t> attributeBytes(std::span<const std::byte> attribute)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(attribute.data());
    return std::vector<std::uint8_t>(bytes, bytes + attribute.size());
}

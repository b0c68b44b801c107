// Feeds arbitrary bytes as one datagram from the kernel's routing socket to the walk over
// its messages, over the attributes of each message, and to the reading of a route.

#include "core/lookup/route_netlink.h"
#include "core/lookup/route_to_host.h"
#include "tests/fuzz/fuzz_require.h"

#include <linux/neighbour.h>
#include <linux/rtnetlink.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool inside(std::span<const std::byte> part, std::span<const std::byte> whole)
{
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

bool isControlMessage(std::uint16_t type)
{
    return type == NLMSG_NOOP || type == NLMSG_DONE || type == NLMSG_ERROR || type == NLMSG_OVERRUN;
}

// Every attribute lies inside the message, after the one before it, and is as long as
// its own header says.
void checkAttributes(std::span<const std::byte> attributes)
{
    const std::byte *end = attributes.data();
    forEachRouteAttribute(attributes, [&](std::uint16_t type, std::span<const std::byte> value) {
        require(inside(value, attributes));
        require(value.data() >= end + sizeof(rtattr));
        rtattr header;
        std::memcpy(&header, value.data() - sizeof header, sizeof header);
        require(header.rta_type == type && header.rta_len == value.size() + sizeof header);
        end = value.data() + value.size();
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first byte says after how many messages the visitor has seen enough.
    if (size == 0)
        return 0;
    const std::size_t enough = data[0] % 8;
    const auto datagram = std::as_bytes(std::span(data + 1, size - 1));

    std::size_t visited = 0;
    const std::byte *end = datagram.data();
    const DumpState state =
        visitDumpDatagram(datagram, [&](std::uint16_t type, std::span<const std::byte> payload) {
            // Messages come in order, each inside the datagram behind its own header, and
            // the dump's own control messages are never handed on.
            require(inside(payload, datagram));
            require(payload.empty() || payload.data() >= end + sizeof(nlmsghdr));
            require(!isControlMessage(type));
            if (!payload.empty()) {
                nlmsghdr header;
                std::memcpy(&header, payload.data() - sizeof header, sizeof header);
                require(header.nlmsg_type == type &&
                        header.nlmsg_len == payload.size() + sizeof header);
                end = payload.data() + payload.size();
            }
            checkAttributes(payload);
            // A route is only ever one out of a real interface.
            if (const auto route = routeInMessage(payload))
                require(route->interfaceIndex > 0);
            if (const auto entry = splitRouteMessage<ndmsg>(payload)) {
                require(payload.size() >= sizeof(ndmsg));
                require(inside(entry->attributes, payload));
                checkAttributes(entry->attributes);
            } else {
                require(payload.size() < sizeof(ndmsg));
            }
            return ++visited <= enough;
        });
    // A visitor that has seen enough ends the dump at once.
    require(visited <= enough + 1);
    if (visited == enough + 1)
        require(state == DumpState::Finished);

    // The attribute walk alone, over bytes that need not be a message at all.
    checkAttributes(datagram);
    return 0;
}

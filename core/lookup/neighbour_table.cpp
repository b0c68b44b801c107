#include "core/lookup/neighbour_table.h"

#include "core/lookup/route_netlink.h"
#include "core/lookup/route_to_host.h"

#include <linux/neighbour.h>
#include <linux/rtnetlink.h>

namespace {

constexpr std::uint16_t TrustedStates =
    NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT;

} // namespace

std::optional<std::vector<std::uint8_t>> findNeighbourHardwareAddress(const in_addr &address)
{
    // Only the entry on the interface that packets to the address leave by counts, and only
    // when they go there straight: behind a router the entry, if any, is some other host's,
    // and an entry on another interface (a second network card, a VPN, a bridge) is not
    // the one this host answered through.
    const std::optional<RouteToHost> route = findRouteToHost(address);
    if (!route || (route->gateway && route->gateway->s_addr != address.s_addr))
        return std::nullopt;

    ndmsg request{};
    request.ndm_family = AF_INET;

    std::optional<std::vector<std::uint8_t>> found;
    const auto visitEntry = [&](std::uint16_t type, std::span<const std::byte> payload) {
        const auto entry = splitRouteMessage<ndmsg>(payload);
        if (type != RTM_NEWNEIGH || !entry || entry->header.ndm_family != AF_INET ||
            entry->header.ndm_ifindex != route->interfaceIndex ||
            (entry->header.ndm_state & TrustedStates) == 0)
            return true;

        bool forAddress = false;
        std::span<const std::byte> hardware;
        const auto visitAttribute = [&](std::uint16_t attribute, std::span<const std::byte> value) {
            if (attribute == NDA_DST)
                forAddress = attributeHolds(value, address);
            else if (attribute == NDA_LLADDR)
                hardware = value;
        };
        forEachRouteAttribute(entry->attributes, visitAttribute);
        if (!forAddress || hardware.empty())
            return true;
        found = attributeBytes(hardware);
        return false;
    };

    // A dump that breaks off after the entry was seen still found it.
    dumpRouteTable(RTM_GETNEIGH, std::as_bytes(std::span(&request, 1)), visitEntry);
    return found;
}

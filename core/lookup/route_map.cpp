#include "core/lookup/route_map.h"

#include "core/lookup/route_netlink.h"

#include <linux/rtnetlink.h>

#include <algorithm>

namespace {

std::uint32_t maskOf(int prefixLength)
{
    return prefixLength == 0 ? 0 : ~std::uint32_t{0} << (32 - prefixLength);
}

} // namespace

RouteMap RouteMap::read()
{
    RouteMap map;
    rtmsg request{};
    request.rtm_family = AF_INET;
    dumpRouteTable(
        RTM_GETROUTE, std::as_bytes(std::span(&request, 1)),
        [&](std::uint16_t type, std::span<const std::byte> payload) {
            const auto message = splitRouteMessage<rtmsg>(payload);
            if (type != RTM_NEWROUTE || !message || message->header.rtm_family != AF_INET)
                return true;
            // This machine's own addresses and the broadcast addresses of its links are no
            // neighbours.
            const bool local =
                message->header.rtm_type == RTN_LOCAL || message->header.rtm_type == RTN_BROADCAST;
            if (message->header.rtm_type != RTN_UNICAST && !local)
                return true;
            std::uint32_t table = message->header.rtm_table;
            Route route;
            route.prefixLength = message->header.rtm_dst_len;
            forEachRouteAttribute(message->attributes, [&](std::uint16_t attribute,
                                                           std::span<const std::byte> value) {
                std::uint32_t number = 0;
                in_addr address{};
                if (attribute == RTA_DST && value.size() == sizeof number) {
                    std::memcpy(&number, value.data(), sizeof number);
                    route.network = ntohl(number);
                } else if (attribute == RTA_GATEWAY || attribute == RTA_MULTIPATH ||
                           attribute == RTA_VIA) {
                    route.viaGateway = true;
                } else if (attribute == RTA_TABLE && value.size() == sizeof table) {
                    std::memcpy(&table, value.data(), sizeof table);
                } else if (attribute == RTA_OIF && value.size() == sizeof number) {
                    std::memcpy(&number, value.data(), sizeof number);
                    route.interfaceIndex = static_cast<int>(number);
                } else if (attribute == RTA_PREFSRC && value.size() == sizeof address) {
                    std::memcpy(&address, value.data(), sizeof address);
                    route.source = address;
                }
            });
            // Its own addresses, loopback among them, and broadcasts need no neighbour entry.
            route.viaGateway = route.viaGateway || local;
            if (table == RT_TABLE_MAIN || (local && table == RT_TABLE_LOCAL))
                map.routes_.push_back(route);
            return true;
        });
    return map;
}

const RouteMap::Route *RouteMap::bestRoute(const in_addr &address) const
{
    const std::uint32_t host = ntohl(address.s_addr);
    const Route *best = nullptr;
    for (const Route &route : routes_) {
        const std::uint32_t mask = maskOf(route.prefixLength);
        if ((host & mask) == (route.network & mask) &&
            (!best || route.prefixLength > best->prefixLength))
            best = &route;
    }
    return best;
}

bool RouteMap::isOnLink(const in_addr &address) const
{
    const Route *route = bestRoute(address);
    return !route || !route->viaGateway;
}

std::vector<int> RouteMap::onLinkInterfacesMeeting(const AddressRange &range) const
{
    std::vector<int> interfaces;
    for (const Route &route : routes_) {
        if (route.viaGateway || route.interfaceIndex <= 0)
            continue;
        // Both are boxes of octet intervals: they meet where every octet's intervals meet.
        bool meets = true;
        for (int octet = 0; octet < 4 && meets; ++octet) {
            const int shift = 24 - 8 * octet;
            const int fixedBits = std::clamp(route.prefixLength - 8 * octet, 0, 8);
            const auto mask = static_cast<std::int32_t>((0xFF00U >> fixedBits) & 0xFFU);
            const auto low = static_cast<std::int32_t>((route.network >> shift) & 0xFFU) & mask;
            const std::int32_t high = low | (~mask & 0xFF);
            const auto index = static_cast<std::size_t>(octet);
            meets = range.firstOctets[index] <= high && range.lastOctets[index] >= low;
        }
        if (meets && std::find(interfaces.begin(), interfaces.end(), route.interfaceIndex) ==
                         interfaces.end())
            interfaces.push_back(route.interfaceIndex);
    }
    return interfaces;
}

std::optional<OnLinkRoute> RouteMap::onLinkRoute(const in_addr &address) const
{
    const Route *route = bestRoute(address);
    if (!route || route->viaGateway || route->interfaceIndex <= 0)
        return std::nullopt;
    return OnLinkRoute{route->interfaceIndex, route->source};
}

#include "core/lookup/route_to_host.h"

#include "core/lookup/route_netlink.h"

#include <linux/rtnetlink.h>

#include <cstring>
#include <vector>

std::optional<RouteToHost> routeInMessage(std::span<const std::byte> payload)
{
    const auto route = splitRouteMessage<rtmsg>(payload);
    if (!route || route->header.rtm_family != AF_INET || route->header.rtm_type != RTN_UNICAST)
        return std::nullopt;
    RouteToHost found;
    bool throughOtherFamily = false;
    forEachRouteAttribute(
        route->attributes, [&](std::uint16_t type, std::span<const std::byte> value) {
            std::uint32_t index = 0;
            in_addr gateway{};
            if (type == RTA_OIF && value.size() == sizeof index) {
                std::memcpy(&index, value.data(), sizeof index);
                found.interfaceIndex = static_cast<int>(index);
            } else if (type == RTA_GATEWAY && value.size() == sizeof gateway) {
                std::memcpy(&gateway, value.data(), sizeof gateway);
                found.gateway = gateway;
            } else if (type == RTA_PREFSRC && value.size() == sizeof gateway) {
                in_addr source{};
                std::memcpy(&source, value.data(), sizeof source);
                found.source = source;
            } else if (type == RTA_VIA) {
                throughOtherFamily = true; // a gateway of another family: still a router
            }
        });
    if (found.interfaceIndex <= 0)
        return std::nullopt;
    if (throughOtherFamily && !found.gateway)
        found.gateway = in_addr{};
    return found;
}

std::optional<RouteToHost> findRouteToHost(const in_addr &address)
{
    // The request: a route header for one host address and the address as its RTA_DST.
    rtmsg header{};
    header.rtm_family = AF_INET;
    header.rtm_dst_len = 32;
    rtattr destination{};
    destination.rta_type = RTA_DST;
    destination.rta_len = RTA_LENGTH(sizeof address);
    std::vector<std::byte> body(NLMSG_ALIGN(sizeof header) + RTA_SPACE(sizeof address));
    std::memcpy(body.data(), &header, sizeof header);
    std::memcpy(body.data() + NLMSG_ALIGN(sizeof header), &destination, sizeof destination);
    std::memcpy(body.data() + NLMSG_ALIGN(sizeof header) + RTA_LENGTH(0), &address, sizeof address);

    std::optional<RouteToHost> found;
    askRouteTable(RTM_GETROUTE, body, [&](std::uint16_t type, std::span<const std::byte> payload) {
        if (type == RTM_NEWROUTE)
            found = routeInMessage(payload);
        return false; // one answer is all there is
    });
    return found;
}

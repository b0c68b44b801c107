#include "core/lookup/route_to_host.h"

#include "core/lookup/route_netlink.h"

#include <linux/rtnetlink.h>
#include <unistd.h>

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

namespace {

// Appends one attribute of a route request to body.
template <typename Value>
void appendAttribute(std::vector<std::byte> &body, std::uint16_t type, const Value &value)
{
    rtattr header{};
    header.rta_type = type;
    header.rta_len = static_cast<std::uint16_t>(RTA_LENGTH(sizeof value));
    const std::size_t at = body.size();
    body.resize(at + RTA_SPACE(sizeof value));
    std::memcpy(body.data() + at, &header, sizeof header);
    std::memcpy(body.data() + at + RTA_LENGTH(0), &value, sizeof value);
}

} // namespace

std::optional<RouteToHost> findRouteToHost(const in_addr &address)
{
    // The request: a route header for one host address, the address as its RTA_DST, and the
    // flow as an echo of this user's has it: protocol ICMP, this user's uid, no mark. Policy
    // rules may choose by any of them ("ip rule add ... ipproto icmp lookup 100").
    rtmsg header{};
    header.rtm_family = AF_INET;
    header.rtm_dst_len = 32;
    std::vector<std::byte> body(NLMSG_ALIGN(sizeof header));
    std::memcpy(body.data(), &header, sizeof header);
    appendAttribute(body, RTA_DST, address);
    appendAttribute(body, RTA_IP_PROTO, static_cast<std::uint8_t>(IPPROTO_ICMP));
    appendAttribute(body, RTA_UID, static_cast<std::uint32_t>(getuid()));

    std::optional<RouteToHost> found;
    askRouteTable(RTM_GETROUTE, body, [&](std::uint16_t type, std::span<const std::byte> payload) {
        if (type == RTM_NEWROUTE)
            found = routeInMessage(payload);
        return false; // one answer is all there is
    });
    return found;
}

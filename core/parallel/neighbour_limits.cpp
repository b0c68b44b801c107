#include "core/parallel/neighbour_limits.h"

#include "core/lookup/route_netlink.h"

#include <linux/neighbour.h>
#include <linux/rtnetlink.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

constexpr std::uint16_t UsableStates =
    NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT | NUD_NOARP;

int readSetting(const std::string &name, int fallback)
{
    std::ifstream file("/proc/sys/net/ipv4/neigh/default/" + name);
    int value = 0;
    return file >> value ? value : fallback;
}

std::uint32_t maskOf(int prefixLength)
{
    return prefixLength == 0 ? 0 : ~std::uint32_t{0} << (32 - prefixLength);
}

} // namespace

std::size_t NeighbourLimits::incompleteBudget() const
{
    const std::size_t hard = static_cast<std::size_t>(std::max(gcThresh3, 0));
    const std::size_t left = hard > entriesAtStart ? hard - entriesAtStart : 0;
    const std::size_t budget =
        std::min(left / 4, static_cast<std::size_t>(std::max(gcThresh2, 0)) / 2);
    return std::max<std::size_t>(budget, 16);
}

NeighbourLimits readNeighbourLimits()
{
    NeighbourLimits limits;
    limits.gcThresh2 = readSetting("gc_thresh2", limits.gcThresh2);
    limits.gcThresh3 = readSetting("gc_thresh3", limits.gcThresh3);
    const int probes = readSetting("mcast_solicit", 3) + readSetting("app_solicit", 0);
    const int retransmitMs = readSetting("retrans_time_ms", 1000);
    // Half a second more for the timer that notices the last probe went unanswered.
    limits.incompleteLifetime = std::chrono::milliseconds(std::max(probes, 1) * retransmitMs + 500);

    ndmsg request{};
    request.ndm_family = AF_INET;
    dumpRouteTable(RTM_GETNEIGH, std::as_bytes(std::span(&request, 1)),
                   [&](std::uint16_t type, std::span<const std::byte> payload) {
                       const auto entry = splitRouteMessage<ndmsg>(payload);
                       if (type != RTM_NEWNEIGH || !entry || entry->header.ndm_family != AF_INET)
                           return true;
                       ++limits.entriesAtStart;
                       if ((entry->header.ndm_state & UsableStates) == 0)
                           return true;
                       forEachRouteAttribute(
                           entry->attributes,
                           [&](std::uint16_t attribute, std::span<const std::byte> value) {
                               in_addr address{};
                               if (attribute == NDA_DST && value.size() == sizeof address) {
                                   std::memcpy(&address, value.data(), sizeof address);
                                   limits.resolved.insert(address.s_addr);
                               }
                           });
                       return true;
                   });
    return limits;
}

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
            const bool local = message->header.rtm_type == RTN_LOCAL;
            if (message->header.rtm_type != RTN_UNICAST && !local)
                return true;
            std::uint32_t table = message->header.rtm_table;
            Route route;
            route.prefixLength = message->header.rtm_dst_len;
            forEachRouteAttribute(message->attributes, [&](std::uint16_t attribute,
                                                           std::span<const std::byte> value) {
                if (attribute == RTA_DST && value.size() == sizeof(std::uint32_t)) {
                    std::uint32_t network = 0;
                    std::memcpy(&network, value.data(), sizeof network);
                    route.network = ntohl(network);
                } else if (attribute == RTA_GATEWAY || attribute == RTA_MULTIPATH) {
                    route.viaGateway = true;
                } else if (attribute == RTA_TABLE && value.size() == sizeof table) {
                    std::memcpy(&table, value.data(), sizeof table);
                }
            });
            // This machine's own addresses, loopback among them, need no neighbour entry.
            route.viaGateway = route.viaGateway || local;
            if (table == RT_TABLE_MAIN || (local && table == RT_TABLE_LOCAL))
                map.routes_.push_back(route);
            return true;
        });
    return map;
}

bool RouteMap::isOnLink(const in_addr &address) const
{
    const std::uint32_t host = ntohl(address.s_addr);
    int bestLength = -1;
    bool onLink = true;
    for (const Route &route : routes_) {
        const std::uint32_t mask = maskOf(route.prefixLength);
        if ((host & mask) == (route.network & mask) && route.prefixLength > bestLength) {
            bestLength = route.prefixLength;
            onLink = !route.viaGateway;
        }
    }
    return onLink;
}

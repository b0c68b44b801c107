#include "core/lookup/own_networks.h"

#include "core/lookup/route_netlink.h"
#include "core/range/address_range.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/rtnetlink.h>
#include <net/if.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

std::uint32_t maskOf(int prefixLength)
{
    return prefixLength <= 0 ? 0 : ~std::uint32_t{0} << (32 - prefixLength);
}

std::uint32_t ipv4(const sockaddr *address)
{
    sockaddr_in in{};
    std::memcpy(&in, address, sizeof in);
    return ntohl(in.sin_addr.s_addr);
}

} // namespace

std::uint32_t OwnNetwork::network() const
{
    return address & maskOf(prefixLength);
}

std::uint32_t OwnNetwork::broadcast() const
{
    return network() | ~maskOf(prefixLength);
}

bool OwnNetwork::holds(std::uint32_t host) const
{
    return (host & maskOf(prefixLength)) == network();
}

std::string OwnNetwork::text() const
{
    return dottedAddress(network()) + '/' + std::to_string(prefixLength);
}

std::string OwnNetwork::firstHostText() const
{
    return dottedAddress(network() + 1);
}

std::string OwnNetwork::lastHostText() const
{
    return dottedAddress(broadcast() - 1);
}

std::vector<OwnNetwork> ownNetworks()
{
    std::vector<OwnNetwork> found;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return found;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_netmask ||
            !(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const std::uint32_t mask = ipv4(entry->ifa_netmask);
        const int prefix = std::popcount(mask);
        if (prefix > 30 || maskOf(prefix) != mask)
            continue;
        OwnNetwork network;
        network.interfaceName = entry->ifa_name;
        network.interfaceIndex = static_cast<int>(if_nametoindex(entry->ifa_name));
        network.address = ipv4(entry->ifa_addr);
        network.prefixLength = prefix;
        found.push_back(std::move(network));
    }
    freeifaddrs(list);
    return found;
}

std::optional<DefaultRoute> defaultRoute()
{
    std::optional<DefaultRoute> found;
    rtmsg request{};
    request.rtm_family = AF_INET;
    const auto visitRoute = [&](std::uint16_t type, std::span<const std::byte> payload) {
        const auto message = splitRouteMessage<rtmsg>(payload);
        if (type != RTM_NEWROUTE || !message || message->header.rtm_family != AF_INET ||
            message->header.rtm_type != RTN_UNICAST || message->header.rtm_dst_len != 0)
            return true;
        std::uint32_t table = message->header.rtm_table;
        std::optional<int> out;
        std::optional<std::uint32_t> gateway;
        forEachRouteAttribute(message->attributes,
                              [&](std::uint16_t attribute, std::span<const std::byte> value) {
                                  std::uint32_t number = 0;
                                  if (value.size() != sizeof number)
                                      return;
                                  std::memcpy(&number, value.data(), sizeof number);
                                  if (attribute == RTA_TABLE)
                                      table = number;
                                  else if (attribute == RTA_OIF)
                                      out = static_cast<int>(number);
                                  else if (attribute == RTA_GATEWAY)
                                      gateway = ntohl(number);
                              });
        if (table == RT_TABLE_MAIN && out && !found)
            found = DefaultRoute{*out, gateway};
        return true;
    };
    dumpRouteTable(RTM_GETROUTE, std::as_bytes(std::span(&request, 1)), visitRoute);
    return found;
}

std::vector<OwnNetwork> myNetworks(const std::vector<OwnNetwork> &networks,
                                   const std::optional<DefaultRoute> &route)
{
    if (route) {
        const auto onLink = [&](const OwnNetwork &network) {
            return network.interfaceIndex == route->interfaceIndex;
        };
        const auto withRouter = std::find_if(networks.begin(), networks.end(), [&](const auto &n) {
            return onLink(n) && route->gateway && n.holds(*route->gateway);
        });
        if (withRouter != networks.end())
            return {*withRouter};
        const auto first = std::find_if(networks.begin(), networks.end(), onLink);
        if (first != networks.end())
            return {*first};
    }
    return networks;
}

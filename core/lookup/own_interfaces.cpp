#include "core/lookup/own_interfaces.h"

#include "core/lookup/route_netlink.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_addr.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/if_arp.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// The index of the interface that carries address as one of its local addresses.
std::optional<std::uint32_t> interfaceIndexOf(const in_addr &address)
{
    ifaddrmsg request{};
    request.ifa_family = AF_INET;

    std::optional<std::uint32_t> index;
    const auto visitAddress = [&](std::uint16_t type, std::span<const std::byte> payload) {
        const auto entry = splitRouteMessage<ifaddrmsg>(payload);
        if (type != RTM_NEWADDR || !entry || entry->header.ifa_family != AF_INET)
            return true;
        const auto visitAttribute = [&](std::uint16_t attribute, std::span<const std::byte> value) {
            if (attribute == IFA_LOCAL && attributeHolds(value, address))
                index = entry->header.ifa_index;
        };
        forEachRouteAttribute(entry->attributes, visitAttribute);
        return !index;
    };

    dumpRouteTable(RTM_GETADDR, std::as_bytes(std::span(&request, 1)), visitAddress);
    return index;
}

} // namespace

bool isOwnAddress(const in_addr &address)
{
    return (ntohl(address.s_addr) >> 24) == IN_LOOPBACKNET || interfaceIndexOf(address);
}

std::optional<std::vector<std::uint8_t>> findOwnHardwareAddress(const in_addr &address)
{
    const std::optional<std::uint32_t> index = interfaceIndexOf(address);
    if (!index)
        return std::nullopt;
    const std::optional<OwnInterface> found = findOwnInterface(static_cast<int>(*index));
    if (!found || found->hardware.empty())
        return std::nullopt;
    return found->hardware;
}

bool OwnInterface::asksByArp() const
{
    return type == ARPHRD_ETHER && hardware.size() == 6 && (flags & IFF_UP) != 0 &&
           (flags & (IFF_NOARP | IFF_LOOPBACK | IFF_POINTOPOINT)) == 0;
}

bool OwnInterface::isWireless() const
{
    // A name from the kernel holds no "/"; an empty one names no folder of its own.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    const std::filesystem::path device = std::filesystem::path("/sys/class/net") / name;
    std::error_code ignored;
    return std::filesystem::exists(device / "wireless", ignored) ||
           std::filesystem::exists(device / "phy80211", ignored);
}

std::optional<OwnInterface> findOwnInterface(int index)
{
    ifinfomsg request{};
    request.ifi_family = AF_UNSPEC;

    std::optional<OwnInterface> found;
    const auto visitLink = [&](std::uint16_t type, std::span<const std::byte> payload) {
        const auto link = splitRouteMessage<ifinfomsg>(payload);
        if (type != RTM_NEWLINK || !link || link->header.ifi_index != index)
            return true;
        OwnInterface own;
        own.index = index;
        own.type = link->header.ifi_type;
        own.flags = link->header.ifi_flags;
        const auto visitAttribute = [&](std::uint16_t attribute, std::span<const std::byte> value) {
            if (attribute == IFLA_ADDRESS && !value.empty())
                own.hardware = attributeBytes(value);
            else if (attribute == IFLA_IFNAME)
                own.name.assign(
                    reinterpret_cast<const char *>(value.data()),
                    strnlen(reinterpret_cast<const char *>(value.data()), value.size()));
        };
        forEachRouteAttribute(link->attributes, visitAttribute);
        found = std::move(own);
        return false; // the interface was found
    };

    dumpRouteTable(RTM_GETLINK, std::as_bytes(std::span(&request, 1)), visitLink);
    return found;
}

std::vector<Octets> ownBroadcastAddresses()
{
    std::vector<Octets> found;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return found;
    const auto ipv4 = [](const sockaddr *address) {
        sockaddr_in in{};
        std::memcpy(&in, address, sizeof in);
        return ntohl(in.sin_addr.s_addr);
    };
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_netmask ||
            !(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        // As the kernel reckons it, whether or not the address was given one: the network's
        // last address, for networks larger than two addresses.
        const std::uint32_t mask = ipv4(entry->ifa_netmask);
        if (~mask < 3)
            continue;
        const std::uint32_t broadcast = ipv4(entry->ifa_addr) | ~mask;
        found.push_back({static_cast<std::int32_t>(broadcast >> 24 & 0xFF),
                         static_cast<std::int32_t>(broadcast >> 16 & 0xFF),
                         static_cast<std::int32_t>(broadcast >> 8 & 0xFF),
                         static_cast<std::int32_t>(broadcast & 0xFF)});
    }
    freeifaddrs(list);
    return found;
}

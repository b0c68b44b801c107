#include "core/lookup/own_interfaces.h"

#include "core/lookup/route_netlink.h"

#include <linux/if_addr.h>
#include <linux/rtnetlink.h>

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

std::optional<std::vector<std::uint8_t>> interfaceHardwareAddress(std::uint32_t index)
{
    ifinfomsg request{};
    request.ifi_family = AF_UNSPEC;

    std::optional<std::vector<std::uint8_t>> found;
    const auto visitLink = [&](std::uint16_t type, std::span<const std::byte> payload) {
        const auto link = splitRouteMessage<ifinfomsg>(payload);
        if (type != RTM_NEWLINK || !link ||
            static_cast<std::uint32_t>(link->header.ifi_index) != index)
            return true;
        const auto visitAttribute = [&](std::uint16_t attribute, std::span<const std::byte> value) {
            if (attribute == IFLA_ADDRESS && !value.empty())
                found = attributeBytes(value);
        };
        forEachRouteAttribute(link->attributes, visitAttribute);
        return false; // the interface was found, with or without a hardware address
    };

    dumpRouteTable(RTM_GETLINK, std::as_bytes(std::span(&request, 1)), visitLink);
    return found;
}

} // namespace

std::optional<std::vector<std::uint8_t>> findOwnHardwareAddress(const in_addr &address)
{
    const std::optional<std::uint32_t> index = interfaceIndexOf(address);
    if (!index)
        return std::nullopt;
    return interfaceHardwareAddress(*index);
}

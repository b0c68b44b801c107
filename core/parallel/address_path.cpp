#include "core/parallel/address_path.h"

#include "core/lookup/route_to_host.h"

AddressRoute kernelRoute(const in_addr &target, const RouteMap &routes)
{
    const std::optional<RouteToHost> route = findRouteToHost(target);
    if (!route)
        return {std::nullopt, routes.isOnLink(target)};
    if (route->gateway)
        return {std::nullopt, false};
    return {OnLinkRoute{route->interfaceIndex, route->source}, true};
}

AddressRoute tableRoute(const in_addr &target, const RouteMap &routes)
{
    return {routes.onLinkRoute(target), routes.isOnLink(target)};
}

std::optional<OwnInterface> arpInterface(int interfaceIndex)
{
    std::optional<OwnInterface> own = findOwnInterface(interfaceIndex);
    if (!own || !own->asksByArp())
        return std::nullopt;
    return own;
}

#include "core/lookup/neighbour_table.h"

#include "core/lookup/route_netlink.h"
#include "core/lookup/route_to_host.h"

#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <unistd.h>

namespace {

constexpr std::uint16_t TrustedStates =
    NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT;
// The kernel's forced clean-up keeps what was updated more recently than this.
constexpr std::chrono::seconds FreshFor{5};

// The age the kernel reports, in clock ticks, as milliseconds.
std::chrono::milliseconds ticksAsMilliseconds(std::uint32_t ticks)
{
    const long perSecond = sysconf(_SC_CLK_TCK);
    return std::chrono::milliseconds(static_cast<std::int64_t>(ticks) * 1000 /
                                     (perSecond > 0 ? perSecond : 100));
}

} // namespace

bool NeighbourEntry::trusted() const
{
    return (state & TrustedStates) != 0;
}

bool NeighbourEntry::resolved() const
{
    return trusted() || (state & NUD_NOARP) != 0;
}

bool NeighbourEntry::reclaimable() const
{
    if ((state & NUD_PERMANENT) != 0)
        return false;
    if ((state & (NUD_FAILED | NUD_NOARP)) != 0)
        return true;
    return sinceUpdate && *sinceUpdate >= FreshFor;
}

bool readNeighbourTable(const std::function<bool(const NeighbourEntry &)> &visit)
{
    ndmsg request{};
    request.ndm_family = AF_INET;
    return dumpRouteTable(
        RTM_GETNEIGH, std::as_bytes(std::span(&request, 1)),
        [&](std::uint16_t type, std::span<const std::byte> payload) {
            const auto message = splitRouteMessage<ndmsg>(payload);
            if (type != RTM_NEWNEIGH || !message || message->header.ndm_family != AF_INET)
                return true;
            NeighbourEntry entry;
            entry.interfaceIndex = message->header.ndm_ifindex;
            entry.state = message->header.ndm_state;
            bool hasAddress = false;
            forEachRouteAttribute(message->attributes, [&](std::uint16_t attribute,
                                                           std::span<const std::byte> value) {
                nda_cacheinfo times{};
                if (attribute == NDA_DST && value.size() == sizeof entry.address) {
                    std::memcpy(&entry.address, value.data(), sizeof entry.address);
                    hasAddress = true;
                } else if (attribute == NDA_LLADDR) {
                    entry.hardware = value;
                } else if (attribute == NDA_CACHEINFO && value.size() >= sizeof times) {
                    std::memcpy(&times, value.data(), sizeof times);
                    entry.sinceUpdate = ticksAsMilliseconds(times.ndm_updated);
                    entry.sinceConfirmed = ticksAsMilliseconds(times.ndm_confirmed);
                }
            });
            return !hasAddress || visit(entry);
        });
}

namespace {

// The first entry for the address that accept takes, on the interface that packets to the
// address leave by, and only when they go there straight: behind a router the entry, if any,
// is some other host's, and an entry on another interface (a second network card, a VPN, a
// bridge) is not the one this host answered through. found gets it while the dump holds it.
bool visitEntryOnRoute(const in_addr &address,
                       const std::function<bool(const NeighbourEntry &)> &accept,
                       const std::function<void(const NeighbourEntry &)> &found)
{
    const std::optional<RouteToHost> route = findRouteToHost(address);
    if (!route || (route->gateway && route->gateway->s_addr != address.s_addr))
        return false;

    bool seen = false;
    // A dump that breaks off after the entry was seen still found it.
    readNeighbourTable([&](const NeighbourEntry &entry) {
        if (entry.interfaceIndex != route->interfaceIndex ||
            entry.address.s_addr != address.s_addr || !accept(entry))
            return true;
        seen = true;
        found(entry);
        return false;
    });
    return seen;
}

// The hardware address of that entry, for an entry that has one.
std::optional<std::vector<std::uint8_t>>
findEntryOnRoute(const in_addr &address, const std::function<bool(const NeighbourEntry &)> &accept)
{
    std::optional<std::vector<std::uint8_t>> found;
    visitEntryOnRoute(
        address,
        [&accept](const NeighbourEntry &entry) { return !entry.hardware.empty() && accept(entry); },
        [&found](const NeighbourEntry &entry) { found = attributeBytes(entry.hardware); });
    return found;
}

} // namespace

std::optional<std::vector<std::uint8_t>> findNeighbourHardwareAddress(const in_addr &address)
{
    return findEntryOnRoute(address, [](const NeighbourEntry &entry) { return entry.trusted(); });
}

std::optional<std::vector<std::uint8_t>>
findNeighbourAnsweredWithin(const in_addr &address, std::chrono::milliseconds within)
{
    // Only the time of the host's last confirmation tells: a reachable entry may be one the
    // kernel confirmed before the sweep and does not ask for again, and the update time moves
    // when a packet only makes the kernel wait for a stale entry's confirmation.
    return findEntryOnRoute(address, [within](const NeighbourEntry &entry) {
        return entry.trusted() && (entry.state & NUD_PERMANENT) == 0 && entry.sinceConfirmed &&
               *entry.sinceConfirmed <= within;
    });
}

bool holdsNeighbourUnconfirmedWithin(const in_addr &address, std::chrono::milliseconds within)
{
    return visitEntryOnRoute(
        address,
        [within](const NeighbourEntry &entry) {
            if ((entry.state & NUD_INCOMPLETE) != 0) // still asking, since before the echo
                return entry.sinceUpdate && *entry.sinceUpdate > within;
            return entry.trusted() && !entry.hardware.empty() &&
                   (entry.state & NUD_PERMANENT) == 0 &&
                   !(entry.sinceConfirmed && *entry.sinceConfirmed <= within);
        },
        [](const NeighbourEntry &) {});
}

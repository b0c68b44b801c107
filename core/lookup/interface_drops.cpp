#include "core/lookup/interface_drops.h"

#include "core/lookup/route_netlink.h"

#include <linux/gen_stats.h>
#include <linux/if_link.h>
#include <linux/pkt_sched.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace {

// Copies a structure of counts out of an attribute. A kernel older than these headers sends a
// shorter one: the counts it lacks read as 0.
template <class Value> std::optional<Value> attributeValue(std::span<const std::byte> attribute)
{
    if (attribute.empty())
        return std::nullopt;
    Value value{};
    std::memcpy(&value, attribute.data(), std::min(attribute.size(), sizeof value));
    return value;
}

// The counts of a queue, as far as they tell of drops.
struct QueueCounts
{
    std::uint64_t drops = 0;
    std::uint64_t waiting = 0;
    std::uint64_t heldBack = 0;
};

// The counts in a queue's statistics: its TCA_STATS2 queue counts, or the older TCA_STATS
// where a kernel gives only those.
std::optional<QueueCounts> queueDropsIn(std::span<const std::byte> attributes)
{
    std::optional<QueueCounts> counts;
    std::optional<QueueCounts> olderCounts;
    forEachRouteAttribute(attributes, [&](std::uint16_t type, std::span<const std::byte> value) {
        if (type == TCA_STATS) {
            if (const auto stats = attributeValue<tc_stats>(value))
                olderCounts = QueueCounts{stats->drops, stats->qlen, stats->overlimits};
            return;
        }
        if (type != TCA_STATS2)
            return;
        forEachRouteAttribute(value, [&](std::uint16_t inner, std::span<const std::byte> stats) {
            if (inner != TCA_STATS_QUEUE)
                return;
            if (const auto queue = attributeValue<gnet_stats_queue>(stats)) {
                if (!counts)
                    counts.emplace();
                counts->drops = queue->drops;
                counts->waiting = queue->qlen;
                counts->heldBack = queue->requeues + queue->overlimits;
            }
        });
    });
    return counts ? counts : olderCounts;
}

// The counts of the interface's root queue. The kernel answers a question for one queue only
// to those who listen for changes, so this takes it out of a dump of them all.
std::optional<QueueCounts> readQueueCounts(int interfaceIndex)
{
    tcmsg request{};
    request.tcm_family = AF_UNSPEC;
    request.tcm_ifindex = interfaceIndex;
    std::optional<QueueCounts> drops;
    const auto visitQueue = [&](std::uint16_t type, std::span<const std::byte> payload) {
        const auto message = splitRouteMessage<tcmsg>(payload);
        if (type != RTM_NEWQDISC || !message || message->header.tcm_ifindex != interfaceIndex ||
            message->header.tcm_parent != TC_H_ROOT)
            return true; // another interface's, or a queue below the root
        drops = queueDropsIn(message->attributes);
        return false;
    };
    dumpRouteTable(RTM_GETQDISC, std::as_bytes(std::span(&request, 1)), visitQueue);
    return drops;
}

// What the interface's driver dropped on the way out.
std::optional<std::uint64_t> readDriverDrops(int interfaceIndex)
{
    if_stats_msg request{};
    request.family = AF_UNSPEC;
    request.ifindex = static_cast<std::uint32_t>(interfaceIndex);
    request.filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
    std::optional<std::uint64_t> drops;
    const auto visitStats = [&](std::uint16_t type, std::span<const std::byte> payload) {
        const auto message = splitRouteMessage<if_stats_msg>(payload);
        if (type != RTM_NEWSTATS || !message)
            return false;
        forEachRouteAttribute(message->attributes,
                              [&](std::uint16_t attribute, std::span<const std::byte> value) {
                                  if (attribute != IFLA_STATS_LINK_64)
                                      return;
                                  if (const auto stats = attributeValue<rtnl_link_stats64>(value))
                                      drops = stats->tx_dropped;
                              });
        return false;
    };
    askRouteTable(RTM_GETSTATS, std::as_bytes(std::span(&request, 1)), visitStats);
    return drops;
}

} // namespace

std::optional<OutgoingDrops> readOutgoingDrops(int interfaceIndex)
{
    const std::optional<QueueCounts> queue = readQueueCounts(interfaceIndex);
    const std::optional<std::uint64_t> driver = readDriverDrops(interfaceIndex);
    if (!queue && !driver)
        return std::nullopt;
    const QueueCounts counts = queue.value_or(QueueCounts{});
    return OutgoingDrops{counts.drops, driver.value_or(0), counts.waiting, counts.heldBack};
}

std::optional<std::uint64_t> readInterfaceDrops(int interfaceIndex)
{
    const std::optional<OutgoingDrops> drops = readOutgoingDrops(interfaceIndex);
    return drops ? std::optional(drops->dropped()) : std::nullopt;
}

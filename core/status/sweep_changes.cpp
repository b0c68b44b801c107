#include "core/status/sweep_changes.h"

#include "core/status/sweep_status.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// The cards that answered at exactly one address of a sweep, by MAC: only those can be
// followed from one address to another.
std::unordered_map<std::string, std::string> addressOfCard(const std::vector<SweptHost> &hosts)
{
    std::unordered_map<std::string, int> seen;
    for (const SweptHost &host : hosts)
        if (!host.mac.empty())
            ++seen[host.mac];
    std::unordered_map<std::string, std::string> address;
    for (const SweptHost &host : hosts)
        if (!host.mac.empty() && seen[host.mac] == 1)
            address[host.mac] = host.address;
    return address;
}

SweepChanges compare(const std::vector<SweptHost> &earlier, const std::vector<SweptHost> &later,
                     const std::string &since)
{
    std::unordered_map<std::string, std::string> cardBefore;
    for (const SweptHost &host : earlier)
        cardBefore.emplace(host.address, host.mac);
    std::unordered_map<std::string, std::string> cardNow;
    for (const SweptHost &host : later)
        cardNow.emplace(host.address, host.mac);

    SweepChanges changes{{}, {}, since};
    // A card at one address each time, at another address now than before, and no longer
    // at its old one: it moved.
    const auto wasAt = addressOfCard(earlier);
    const auto isAt = addressOfCard(later);
    std::unordered_set<std::string> movedFrom;
    std::unordered_set<std::string> movedTo;
    for (const SweptHost &host : later) {
        const auto before = wasAt.find(host.mac);
        if (host.mac.empty() || !isAt.contains(host.mac) || before == wasAt.end() ||
            before->second == host.address)
            continue;
        const auto stillThere = cardNow.find(before->second);
        if (stillThere != cardNow.end() && stillThere->second == host.mac)
            continue;
        changes.moved.push_back({host.mac, before->second, host.address});
        movedFrom.insert(before->second);
        movedTo.insert(host.address);
    }
    for (const SweptHost &host : later) {
        const auto before = cardBefore.find(host.address);
        if (before == cardBefore.end()) {
            if (!movedTo.contains(host.address))
                changes.added.push_back(host.address);
        } else if (!before->second.empty() && !host.mac.empty() && before->second != host.mac &&
                   !movedTo.contains(host.address) && !movedFrom.contains(host.address)) {
            changes.otherCard.push_back({host.address, before->second, host.mac});
        }
    }
    for (const SweptHost &host : earlier)
        if (!cardNow.contains(host.address) && !movedFrom.contains(host.address))
            changes.gone.push_back(host.address);
    return changes;
}

// Whether the dotted address lies within the range, octet by octet.
bool inRange(const AddressRange &range, const std::string &address)
{
    const char *at = address.data();
    const char *end = address.data() + address.size();
    for (std::size_t i = 0; i < 4; ++i) {
        std::int32_t octet = 0;
        const auto [next, error] = std::from_chars(at, end, octet);
        if (error != std::errc() || octet < range.firstOctets[i] || octet > range.lastOctets[i])
            return false;
        at = next;
        if (i < 3 && (at == end || *at++ != '.'))
            return false;
    }
    return at == end;
}

void list(std::string &text, const std::string &heading, const std::vector<std::string> &hosts)
{
    if (hosts.empty())
        return;
    if (!text.empty())
        text += '\n';
    text += heading;
    const std::size_t listed = std::min(hosts.size(), SweepChanges::ListedAtMost);
    for (std::size_t i = 0; i < listed; ++i)
        text += "\n  " + hosts[i];
    if (hosts.size() > listed)
        text += "\n  and " + countText(hosts.size() - listed) + " more";
}

} // namespace

StatusPart SweepChanges::part() const
{
    std::string text = countText(added.size()) + " new, " + countText(gone.size()) + " gone";
    if (!moved.empty())
        text += ", " + countText(moved.size()) + " moved";
    if (!otherCard.empty())
        text += ", " + countText(otherCard.size()) +
                (otherCard.size() == 1 ? " other card" : " other cards");
    return {text + " since " + since, StatusPart::Third};
}

std::string SweepChanges::details() const
{
    std::string text;
    list(text, "New since " + since + ":", added);
    list(text, "Gone since " + since + ":", gone);
    std::vector<std::string> lines;
    for (const Move &move : moved)
        lines.push_back(move.from + " \u2192 " + move.to + " (" + move.mac + ")");
    list(text, "Moved since " + since + ":", lines);
    lines.clear();
    for (const CardChange &change : otherCard)
        lines.push_back(change.address + ": " + change.before + " \u2192 " + change.now);
    list(text, "Another card since " + since + ":", lines);
    return text;
}

std::optional<SweepChanges> SweepHistory::record(const AddressRange &range,
                                                 std::vector<SweptHost> hosts,
                                                 const std::string &madeAt, bool askedByArp)
{
    std::optional<SweepChanges> changes;
    if (compareNext_) {
        std::vector<SweptHost> within;
        for (const SweptHost &host : compareNext_->hosts)
            if (inRange(range, host.address))
                within.push_back(host);
        if (!within.empty()) {
            changes = compare(within, hosts, compareNext_->since);
            compareNext_.reset();
        }
    }
    const auto earlier = std::find_if(sweeps_.begin(), sweeps_.end(),
                                      [&](const Sweep &sweep) { return sweep.range == range; });
    if (earlier != sweeps_.end()) {
        if (!askedByArp) {
            // What this sweep could not look for stays as the earlier one found it: neither
            // gone now nor new when a later sweep looks again.
            std::unordered_set<std::string> now;
            for (const SweptHost &host : hosts)
                now.insert(host.address);
            for (const SweptHost &host : earlier->hosts)
                if (host.answeredOnlyArp && !now.contains(host.address))
                    hosts.push_back(host);
        }
        if (!changes)
            changes = compare(earlier->hosts, hosts, earlier->madeAt);
        sweeps_.erase(earlier);
    }
    sweeps_.push_front({range, std::move(hosts), madeAt});
    if (sweeps_.size() > RangesKept)
        sweeps_.pop_back();
    return changes;
}

void SweepHistory::compareNextWith(std::vector<SweptHost> hosts, const std::string &since)
{
    compareNext_ = Earlier{std::move(hosts), since};
}

std::optional<SweepChanges> SweepHistory::record(const AddressRange &range,
                                                 const std::vector<std::string> &addresses,
                                                 const std::string &madeAt)
{
    std::vector<SweptHost> hosts;
    hosts.reserve(addresses.size());
    for (const std::string &address : addresses)
        hosts.push_back({address, {}});
    return record(range, std::move(hosts), madeAt);
}

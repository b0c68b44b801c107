#include "core/status/sweep_changes.h"

#include "core/status/sweep_status.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace {

// The hosts of from that are not in without, in the order of from.
std::vector<std::string> missingFrom(const std::vector<std::string> &from,
                                     const std::vector<std::string> &without)
{
    const std::unordered_set<std::string> others(without.begin(), without.end());
    std::vector<std::string> missing;
    for (const std::string &host : from)
        if (!others.contains(host))
            missing.push_back(host);
    return missing;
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
    return {countText(added.size()) + " new, " + countText(gone.size()) + " gone since " + since,
            StatusPart::Third};
}

std::string SweepChanges::details() const
{
    std::string text;
    list(text, "New since " + since + ":", added);
    list(text, "Gone since " + since + ":", gone);
    return text;
}

std::optional<SweepChanges> SweepHistory::record(const AddressRange &range,
                                                 std::vector<std::string> hosts,
                                                 const std::string &madeAt)
{
    std::optional<SweepChanges> changes;
    const auto earlier = std::find_if(sweeps_.begin(), sweeps_.end(),
                                      [&](const Sweep &sweep) { return sweep.range == range; });
    if (earlier != sweeps_.end()) {
        changes = SweepChanges{missingFrom(hosts, earlier->hosts),
                               missingFrom(earlier->hosts, hosts), earlier->madeAt};
        sweeps_.erase(earlier);
    }
    sweeps_.push_front({range, std::move(hosts), madeAt});
    if (sweeps_.size() > RangesKept)
        sweeps_.pop_back();
    return changes;
}

#include "core/status/watch_lines.h"

namespace {

// " 3C-22-FB-01-02-03 (Maker) name", leaving out what is not known.
std::string described(const WatchedHost &host, bool withMac = true)
{
    std::string text;
    if (withMac && !host.mac.empty())
        text += ' ' + host.mac;
    if (!host.maker.empty())
        text += " (" + host.maker + ')';
    if (!host.name.empty())
        text += ' ' + host.name;
    return text;
}

} // namespace

std::vector<std::string>
watchChangeLines(const std::string &time, const SweepChanges &changes,
                 const std::vector<AddressConflict> &newConflicts,
                 const std::function<WatchedHost(const std::string &address)> &hostNow,
                 const std::function<WatchedHost(const std::string &address)> &hostBefore)
{
    std::vector<std::string> lines;
    const std::string at = time + ' ';
    for (const std::string &address : changes.added)
        lines.push_back(at + "New: " + address + described(hostNow(address)));
    for (const std::string &address : changes.gone)
        lines.push_back(at + "Gone: " + address + described(hostBefore(address)));
    for (const SweepChanges::Move &move : changes.moved)
        lines.push_back(at + "Moved: " + move.from + " \u2192 " + move.to +
                        described(hostNow(move.to)));
    for (const SweepChanges::CardChange &change : changes.otherCard)
        lines.push_back(at + "Other card: " + change.address + ' ' + change.before + " \u2192 " +
                        change.now + described(hostNow(change.address), false));
    for (const AddressConflict &conflict : newConflicts)
        lines.push_back(at + "Conflict: " + conflict.address + ' ' + conflict.cards);
    return lines;
}

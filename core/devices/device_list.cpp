#include "core/devices/device_list.h"

#include <algorithm>
#include <utility>

namespace {

bool inRange(const AddressRange &range, std::uint32_t address)
{
    for (std::size_t octet = 0; octet < 4; ++octet) {
        const auto value = static_cast<std::int32_t>((address >> (24 - 8 * octet)) & 0xFF);
        if (value < range.firstOctets[octet] || value > range.lastOctets[octet])
            return false;
    }
    return true;
}

// The state a sighting gives, before what the earlier rounds tell (moved, other card).
DeviceState sightedState(const DeviceSighting &host)
{
    if (host.conflict)
        return DeviceState::Conflict;
    return host.answersOnlyArp ? DeviceState::AnswersOnlyArp : DeviceState::AnswersPing;
}

} // namespace

std::string DeviceList::cardAtAddress(const std::string &mac, std::uint32_t address)
{
    return mac + '@' + std::to_string(address);
}

void DeviceList::beginRound(const AddressRange &range, bool askedByArp)
{
    round_ = Round{range, ++rounds_, askedByArp};
}

void DeviceList::roundStopped()
{
    round_.reset();
}

void DeviceList::roundWentThrough()
{
    if (!round_)
        return;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        DeviceRecord &record = records_[i];
        if (sightedInRound_[i] == round_->id || record.state == DeviceState::Gone ||
            !inRange(round_->range, record.address))
            continue;
        if (!round_->askedByArp && record.state == DeviceState::AnswersOnlyArp)
            continue; // the round could not have found it
        record.state = DeviceState::Gone;
        changed(i);
    }
    round_.reset();
}

std::optional<std::size_t> DeviceList::find(const DeviceSighting &host) const
{
    const std::uint64_t round = round_ ? round_->id : 0;
    if (!host.mac.empty()) {
        if (const auto second = byCardAtAddress_.find(cardAtAddress(host.mac, host.address));
            second != byCardAtAddress_.end())
            return second->second;
        if (const auto card = byCard_.find(host.mac); card != byCard_.end()) {
            const DeviceRecord &record = records_[card->second];
            // Seen at another address in this very round: a second address, not a move.
            if (record.address != host.address && round != 0 &&
                sightedInRound_[card->second] == round)
                return std::nullopt;
            return card->second;
        }
    }
    // An address without a card known, or a card new here: the record of that address, if
    // it has no card of its own yet (then this sighting gives it one) or no card is known now.
    if (const auto at = byAddress_.find(host.address); at != byAddress_.end()) {
        const DeviceRecord &record = records_[at->second];
        if (record.address == host.address && (record.mac.empty() || host.mac.empty()))
            return at->second;
    }
    return std::nullopt;
}

void DeviceList::sighted(const DeviceSighting &host, std::int64_t now)
{
    const std::uint64_t round = round_ ? round_->id : 0;
    const std::optional<std::size_t> found = find(host);
    if (!found) {
        DeviceRecord record;
        record.address = host.address;
        record.mac = host.mac;
        record.maker = host.maker;
        record.name = host.name;
        record.nameFrom = host.nameFrom;
        record.state = sightedState(host);
        record.firstSeen = now;
        record.lastSeen = now;
        record.roundTripMs = host.roundTripMs;
        // An address that another card answered before.
        if (const auto at = byAddress_.find(host.address); at != byAddress_.end()) {
            const DeviceRecord &before = records_[at->second];
            if (!host.mac.empty() && !before.mac.empty() && before.mac != host.mac &&
                before.address == host.address && record.state != DeviceState::Conflict)
                record.state = DeviceState::OtherCard;
        }
        const bool secondAddress = !host.mac.empty() && byCard_.contains(host.mac);
        const DeviceState state = record.state;
        const std::size_t added = add(std::move(record));
        sightedInRound_[added] = round;
        sightings_.seen(added, host.address, state, now);
        if (secondAddress)
            byCardAtAddress_[cardAtAddress(host.mac, host.address)] = added;
        return;
    }

    const std::size_t i = *found;
    DeviceRecord &record = records_[i];
    const bool sameRound = round != 0 && sightedInRound_[i] == round;
    DeviceState state = sightedState(host);
    std::string previous = record.previousAddress;
    if (record.address != host.address) {
        previous = dottedAddress(record.address);
        if (state != DeviceState::Conflict)
            state = DeviceState::Moved;
    } else if (sameRound && state != DeviceState::Conflict &&
               (record.state == DeviceState::Moved || record.state == DeviceState::OtherCard)) {
        state = record.state; // the round's later cells keep what its first sighting found
    } else if (!sameRound) {
        previous.clear();
    }
    DeviceRecord updated = record;
    updated.address = host.address;
    if (!host.mac.empty())
        updated.mac = host.mac;
    if (!host.maker.empty())
        updated.maker = host.maker;
    if (!host.name.empty() || !sameRound) {
        updated.name = host.name;
        updated.nameFrom = host.nameFrom;
    }
    if (host.roundTripMs || !sameRound)
        updated.roundTripMs = host.roundTripMs;
    updated.state = state;
    updated.previousAddress = std::move(previous);
    updated.lastSeen = now;
    const bool gotCard = record.mac.empty() && !updated.mac.empty();
    record = std::move(updated);
    sightedInRound_[i] = round;
    if (gotCard)
        byCard_.try_emplace(record.mac, i);
    byAddress_[record.address] = i;
    sightings_.seen(i, record.address, record.state, now);
    changed(i);
}

std::size_t DeviceList::add(DeviceRecord record)
{
    records_.push_back(std::move(record));
    sightedInRound_.push_back(0);
    const std::size_t added = records_.size() - 1;
    index(added);
    return added;
}

void DeviceList::index(std::size_t i)
{
    const DeviceRecord &record = records_[i];
    if (!record.mac.empty() && !byCard_.try_emplace(record.mac, i).second)
        byCardAtAddress_.try_emplace(cardAtAddress(record.mac, record.address), i);
    byAddress_[record.address] = i;
}

void DeviceList::changed(std::size_t i)
{
    if (reloaded_ || i >= firstAdded_)
        return; // shown as new or anew anyway
    if (isUpdated_.size() < firstAdded_)
        isUpdated_.resize(firstAdded_, false);
    if (!isUpdated_[i]) {
        isUpdated_[i] = true;
        updated_.push_back(i);
    }
}

SavedSweep DeviceList::saved(std::int64_t savedAt) const
{
    return {savedAt, records_, sightings_.sightings()};
}

void DeviceList::load(std::vector<DeviceRecord> records, const std::vector<Sighting> &sightings)
{
    records_ = std::move(records);
    std::vector<Sighting> ofTheseRecords;
    for (const Sighting &sighting : sightings)
        if (sighting.device < records_.size())
            ofTheseRecords.push_back(sighting);
    sightings_.load(ofTheseRecords);
    sightedInRound_.assign(records_.size(), 0);
    byCard_.clear();
    byCardAtAddress_.clear();
    byAddress_.clear();
    for (std::size_t i = 0; i < records_.size(); ++i)
        index(i);
    round_.reset();
    reloaded_ = true;
    updated_.clear();
    isUpdated_.assign(records_.size(), false);
}

DeviceList::Changes DeviceList::takeChanges()
{
    Changes changes{reloaded_, firstAdded_, std::move(updated_)};
    std::sort(changes.updated.begin(), changes.updated.end());
    updated_.clear();
    reloaded_ = false;
    firstAdded_ = records_.size();
    for (const std::size_t i : changes.updated)
        isUpdated_[i] = false;
    isUpdated_.resize(firstAdded_, false);
    return changes;
}

#include "core/devices/sighting_log.h"

void SightingLog::seen(std::size_t device, std::uint32_t address, DeviceState state,
                       std::int64_t at)
{
    if (byDevice_.size() <= device)
        byDevice_.resize(device + 1);
    std::vector<Sighting> &spans = byDevice_[device];
    if (!spans.empty() && spans.back().address == address && spans.back().state == state) {
        spans.back().lastSeen = at;
        return;
    }
    spans.push_back({device, address, state, at, at});
    if (spans.size() > SpansKept)
        spans.erase(spans.begin());
}

std::vector<Sighting> SightingLog::sightings() const
{
    std::vector<Sighting> all;
    for (const std::vector<Sighting> &spans : byDevice_)
        all.insert(all.end(), spans.begin(), spans.end());
    return all;
}

void SightingLog::load(const std::vector<Sighting> &sightings)
{
    byDevice_.clear();
    for (const Sighting &sighting : sightings) {
        if (byDevice_.size() <= sighting.device)
            byDevice_.resize(sighting.device + 1);
        std::vector<Sighting> &spans = byDevice_[sighting.device];
        spans.push_back(sighting);
        if (spans.size() > SpansKept)
            spans.erase(spans.begin());
    }
}

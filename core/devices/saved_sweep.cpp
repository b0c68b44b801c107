#include "core/devices/saved_sweep.h"

#include "core/lookup/mac_text.h"
#include "core/lookup/name_text.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<NameSource, std::string_view>, 4> SourceWords{{
    {NameSource::Resolver, "resolver"},
    {NameSource::Mdns, "mdns"},
    {NameSource::NetBios, "netbios"},
    {NameSource::Llmnr, "llmnr"},
}};

} // namespace

std::string_view nameSourceWord(NameSource source)
{
    for (const auto &[known, word] : SourceWords)
        if (known == source)
            return word;
    return {};
}

std::optional<NameSource> nameSourceFromWord(std::string_view word)
{
    for (const auto &[source, known] : SourceWords)
        if (known == word)
            return source;
    return std::nullopt;
}

std::optional<std::string> savedRecordFault(const DeviceRecord &record)
{
    if (!record.mac.empty() && !isMacText(record.mac))
        return "a device's MAC address is no MAC address";
    if (!record.name.empty() && !isShowableName(record.name))
        return "a device's name is no host name";
    if (!isShowableText(record.maker, LongestSavedText) ||
        !isShowableText(record.previousAddress, LongestSavedText))
        return "a device's text holds characters that cannot be shown";
    if (record.mac.empty() && record.state == DeviceState::Moved)
        return "a device without a card has moved";
    if (record.firstSeen > record.lastSeen)
        return "a device was seen last before it was seen first";
    return std::nullopt;
}

std::optional<std::string> savedSightingFault(const Sighting &sighting, std::size_t deviceCount)
{
    if (sighting.device >= deviceCount)
        return "a sighting names no device";
    if (sighting.firstSeen > sighting.lastSeen)
        return "a sighting ends before it begins";
    return std::nullopt;
}

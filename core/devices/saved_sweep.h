#pragma once

#include "core/devices/device_record.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A span of rounds in which a device answered at one address in one state: the device list
// keeps its records, the sightings say where and how each device was seen over time.
struct Sighting
{
    std::size_t device = 0;    // the index of its record
    std::uint32_t address = 0; // IPv4 in host order
    DeviceState state = DeviceState::AnswersPing;
    std::int64_t firstSeen = 0; // seconds since the epoch, UTC
    std::int64_t lastSeen = 0;
};

// What a saved sweep holds: the devices as the device list showed them, and their sightings.
struct SavedSweep
{
    std::int64_t savedAt = 0; // seconds since the epoch, UTC
    std::vector<DeviceRecord> devices;
    std::vector<Sighting> sightings;
};

// The longest text a saved sweep may hold in a field: a host name is at most 255 bytes, and
// so is anything else Quillet writes there.
inline constexpr std::size_t LongestSavedText = 255;

// How a saved sweep names where a host name came from: "resolver", "mdns", "netbios",
// "llmnr"; and the source of such a word, nothing for any other text.
std::string_view nameSourceWord(NameSource source);
std::optional<NameSource> nameSourceFromWord(std::string_view word);

// Why a device read from a saved sweep cannot be taken as Quillet wrote it: a MAC that is no
// MAC text, a name that may not be shown, a maker with control or direction characters, a
// field longer than LongestSavedText, times that run backwards. Nothing when it can.
std::optional<std::string> savedRecordFault(const DeviceRecord &record);
// The same for a sighting of a sweep with deviceCount devices.
std::optional<std::string> savedSightingFault(const Sighting &sighting, std::size_t deviceCount);

#pragma once

#include "core/lookup/host_questions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What is known of one device of the network across the sweeps of a range: the device list
// shows one of these a row, and a saved sweep keeps them. A device is its card where the
// MAC is known, else its address.
enum class DeviceState : std::uint8_t
{
    AnswersPing,    // answered the echo in the latest round
    AnswersOnlyArp, // answered ARP, not the echo
    Conflict,       // more than one card answered ARP for its address
    Moved,          // its card answers at another address than before
    OtherCard,      // its address is answered by another card than before
    Gone,           // seen before, silent in the latest whole round
};

// "answers ping", "answers only ARP", "conflict", "moved", "other card", "gone"
std::string_view deviceStateText(DeviceState state);
// The state of a text deviceStateText gives, nothing for any other text.
std::optional<DeviceState> deviceStateFromText(std::string_view text);

struct DeviceRecord
{
    std::uint32_t address = 0;          // IPv4 in host order
    std::string mac;                    // "02-1A-2B-3C-4D-5E", empty when not known
    std::string maker;                  // the card's maker, empty when not known
    std::string name;                   // the host name as shown, empty when none
    std::optional<NameSource> nameFrom; // where the name came from, when there is one
    DeviceState state = DeviceState::AnswersPing;
    std::int64_t firstSeen = 0; // seconds since the epoch, UTC
    std::int64_t lastSeen = 0;
    std::optional<std::uint32_t> roundTripMs; // the echo's round trip, when it answered
    std::string previousAddress; // for Moved: the address it answered at before ("a.b.c.d")

    // The key a device is known by: its MAC where known, else its address.
    bool keyedByCard() const { return !mac.empty(); }
};

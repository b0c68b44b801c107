#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Wake-on-LAN: a sleeping card wakes when it sees the "magic packet", six bytes of FF and
// then its own MAC sixteen times, anywhere in a frame. Sent as a UDP broadcast onto the
// card's link, it needs no privilege and reaches the card whatever address it had.
using CardAddress = std::array<std::uint8_t, 6>;

inline constexpr std::uint16_t WakeOnLanPort = 9; // the "discard" port, as is customary

// The card of a MAC text ("02-1A-2B-3C-4D-5E", as the lists show it); nothing for any
// other text.
std::optional<CardAddress> cardAddress(std::string_view macText);

std::vector<std::uint8_t> magicPacket(const CardAddress &card);

// Sends the card's magic packet to the broadcast address (host order) and port. 0 when it
// went out, else the errno of the failure.
int sendMagicPacket(const CardAddress &card, std::uint32_t broadcast,
                    std::uint16_t port = WakeOnLanPort);

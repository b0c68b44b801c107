#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The NetBIOS node status question (UDP port 137) and the workstation name in its answer.
// Debian has no library for this format, so it is read here, byte by byte and bounded.

// A node status request for the wildcard name "*", with the transaction id.
std::vector<std::uint8_t> nodeStatusRequest(std::uint16_t id);

// The workstation name in an answer to nodeStatusRequest(id): the first unique name of
// suffix 0x00 in its name table, without the trailing spaces of its 15 bytes. Nothing unless
// the datagram is a positive node status response with that id and exactly one answer, for
// the name "*" written out in full, whose name table fits inside the record, and the name is
// printable ASCII that isShowableName.
std::optional<std::string> workstationName(std::span<const std::uint8_t> datagram,
                                           std::uint16_t id);

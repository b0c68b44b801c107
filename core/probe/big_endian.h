#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Numbers as the network writes them, most significant byte first.

// The number that bytes holds, in as many bytes as it has (8 at most).
inline std::uint64_t readBigEndian(std::span<const std::uint8_t> bytes)
{
    std::uint64_t value = 0;
    for (const std::uint8_t byte : bytes)
        value = (value << 8) | byte;
    return value;
}

// Writes value into every byte of bytes, its low bytes in the last.
inline void writeBigEndian(std::span<std::uint8_t> bytes, std::uint64_t value)
{
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) {
        *byte = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

// The two bytes at an offset of a packet's header.
inline std::uint16_t readBigEndian16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(readBigEndian(bytes.subspan(at, 2)));
}

inline void writeBigEndian16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value)
{
    writeBigEndian(bytes.subspan(at, 2), value);
}

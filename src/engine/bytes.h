#pragma once

// Small routines for the board's binary replies.

#include <cstdint>
#include <span>
#include <string>

namespace tavrix {

// One character per byte, in order.
inline std::string BytesToString(std::span<const std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// low + 256 × high
constexpr std::int32_t BytesToWord(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::int32_t>(low) + 256 * static_cast<std::int32_t>(high);
}

// True when bit n (0 to 31) of value is 1.
constexpr bool BitIsSet(std::int32_t value, std::int16_t n) {
    const std::uint32_t mask = std::uint32_t{1} << n;
    return (static_cast<std::uint32_t>(value) & mask) == mask;
}

// 1 when bit n is 1, else 0; for counting set bits.
constexpr std::int16_t BitValue(std::int32_t value, std::int16_t n) {
    return BitIsSet(value, n) ? 1 : 0;
}

// Little-endian fields of the board's records.
inline std::int16_t ReadInt16LE(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
inline std::int32_t ReadInt32LE(const std::uint8_t* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

}  // namespace tavrix

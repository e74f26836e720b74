#pragma once

// Colours as the program's windows pass them around: one number holding red in the low byte,
// then green, then blue (yellow is 65535, green 65280, red 255).

#include <cstdint>

#include <QColor>

namespace tavrix::kit {

inline QColor colorFromRgbLong(std::uint32_t rgb) {
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

inline std::uint32_t rgbLong(const QColor& color) {
    return std::uint32_t(color.red()) | (std::uint32_t(color.green()) << 8) |
           (std::uint32_t(color.blue()) << 16);
}

}  // namespace tavrix::kit

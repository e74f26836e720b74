#pragma once

// The board types the program knows and the scales each one fixes for decoding.

#include <string_view>

#include "engine/model.h"

namespace tavrix {

struct BoardScales {
    float PositionScale;  // mm per position count
    float PeriodScale;    // ms per period tick
    bool recognised;      // false: an unknown type, given the scales of type 3
};

inline constexpr std::string_view kUnknownBoardMessage = "Device not recognized: DEFAULT TIPO 3!!";

// Scales of board types 1, 2 and 3; any other value (0 included) falls back to type 3.
constexpr BoardScales ScalesForBoardType(int type) {
    switch (type) {
        case 1:
            return {1.288f, 0.0002f, true};
        case 2:
            return {1.0f, 0.0002f, true};
        case 3:
            return {1.0f, 0.0000833333f, true};
        default:
            return {1.0f, 0.0000833333f, false};
    }
}

// Decodes what follows with a board's scales.
constexpr void UseBoardScales(LinkState& link, const BoardScales& scales) {
    link.PositionScale = scales.PositionScale;
    link.PeriodScale = scales.PeriodScale;
}

}  // namespace tavrix

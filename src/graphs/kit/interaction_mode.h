#pragma once

// What dragging the mouse over a Graph does. The numbers are the ones the program's windows and
// graph files use.

#include <optional>

namespace tavrix::kit {

enum class InteractionMode {
    CursorMeasurements = 2,  // drag the nearest cursor; a click puts it there
    Pan = 3,                 // drag the view, wheel zooms
    Zoom = 6,                // drag a rectangle to zoom into, wheel zooms
    MeasureMove = 9,         // drag every cursor together, keeping the distances between them
};

constexpr std::optional<InteractionMode> interactionModeFromNumber(int number) {
    switch (number) {
        case 2:
            return InteractionMode::CursorMeasurements;
        case 3:
            return InteractionMode::Pan;
        case 6:
            return InteractionMode::Zoom;
        case 9:
            return InteractionMode::MeasureMove;
        default:
            return std::nullopt;
    }
}

}  // namespace tavrix::kit

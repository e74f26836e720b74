#pragma once

// The design looks of the graph window's instruments: what they show before any graph file is
// loaded, and the names the rest of the program finds their parts by.

namespace tavrix::kit {
class Graph;
class Slide;
}  // namespace tavrix::kit

namespace tavrix {

// Time graph: axes X_time, Y_shift, Y_speed, Y_acc; plots "shift" (the speed, on Y_speed),
// "Plot-2", "Plot-3", "speed", "acceleration", "Plot-1" (the position, on Y_shift); cursors
// Cursor_1 and Cursor_2; annotations Coordinates and Dt.
void BuildTimeGraph(kit::Graph& graph);

// Repetition graph: axes XAxis, Y_speed, Y_duration; plots "Plot-1" (duration), "Plot-2"
// (average speed), "Plot-3" (zero); cursor Wideness_Cursor.
void BuildRepetitionGraph(kit::Graph& graph);

// Speed bar with its band marks MIN and MAX.
void BuildSpeedBar(kit::Slide& slide);

// Plot numbers the other parts of the program chart on.
inline constexpr int kTimeSpeedPlot = 1;
inline constexpr int kTimePositionPlot = 6;
inline constexpr int kTimeAxis = 1;
inline constexpr int kTimeSpeedAxis = 3;
// The speed bar's band marks, in the order BuildSpeedBar adds them.
inline constexpr int kSpeedBarMinMark = 1;
inline constexpr int kSpeedBarMaxMark = 2;

}  // namespace tavrix

#pragma once

// What confirming a test set-up updates outside the set-up dialog: the speed axes of the
// graphs and the header's two lines. The graph window and the header implement these.

namespace tavrix {

class GraphAxes {
  public:
    virtual ~GraphAxes() = default;
    // Applies a range to one axis of graph 0 (time) or 1 (repetitions) and saves that
    // graph's style file. Graph 0, axis 3 also rescales the speed bar and its band marks
    // and the repetition graph's speed axis. False when the range or the file was refused.
    virtual bool ApplyAxisRange(int graph, int axis, double minimum, double maximum) = 0;
};

class HeaderView {
  public:
    virtual ~HeaderView() = default;
    // Rewrites the header's two lines from the current test parameters.
    virtual void RefreshHeader() = 0;
};

}  // namespace tavrix

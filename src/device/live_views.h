#pragma once

// Where the serial receive handler shows what it receives: the header's live shift label and
// the time graph. The header and the graph window implement these.

#include <QString>
#include <span>

#include "engine/block_processor.h"

namespace tavrix {

class LiveShiftLabel {
  public:
    virtual ~LiveShiftLabel() = default;
    // "Shift(cm)=  " and the newest position in whole centimetres.
    virtual void ShowShift(const QString& text) = 0;
};

class LiveTimeGraph {
  public:
    virtual ~LiveTimeGraph() = default;
    virtual bool TimeGraphVisible() const = 0;
    // The points of one block, in order: each position goes to plot 6 and each speed to
    // plot 1 after advancing x by dx. Valid only during the call.
    virtual void ChartBlock(std::span<const ChartPoint> points) = 0;
};

}  // namespace tavrix

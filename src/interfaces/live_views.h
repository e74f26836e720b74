#pragma once

// Where the serial receive handler shows what it receives: the header's live shift label and
// the time graph. The header and the graph window implement these.

#include <QString>
#include <cstddef>
#include <span>

#include "engine/block_processor.h"
#include "engine/model.h"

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
    // The session's samples are the points to chart (a samples file reopened): a graph that
    // can draw straight from them says yes and keeps no copy, until the next reset; it is then
    // told how many there are as they come. A graph that says no goes on with ChartBlock.
    virtual bool ChartFromSamples(const SampleStore& /*samples*/) { return false; }
    virtual void SamplesAdded(std::size_t /*count*/) {}
};

}  // namespace tavrix

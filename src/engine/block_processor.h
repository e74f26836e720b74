#pragma once

// Turns each decoded block into speeds, advances the acquisition clock, records the samples
// while recording is on, feeds every sample to the repetition analysis and decides whether
// the block is charted live. Speed is derived here and nowhere else.

#include <array>
#include <cstddef>
#include <span>

#include "engine/analysis.h"
#include "engine/decoders.h"
#include "engine/model.h"

namespace tavrix {

// One point of the live time graph: the position goes to plot 6 and the speed to plot 1,
// both after advancing x by dx.
struct ChartPoint {
    float dx;         // s, |period| / 1000
    double position;  // mm
    double speed;     // mm/s
};

// The speed of one sample of the given period (ms, signed) on the link: a serial record
// stands for six position counts, an HID record for one, and with no link every speed is 0.
// Slower than the dead band counts as still; faster than the limit is clamped.
double SpeedOf(float periodMs, const LinkState& link);

class BlockProcessor {
  public:
    static constexpr double kDeadBand = 12;                   // mm/s: slower counts as still
    static constexpr double kSpeedLimit = 5000;               // mm/s: faster is clamped
    static constexpr std::size_t kStopChartingBacklog = 400;  // bytes waiting
    static constexpr std::size_t kResumeChartingBacklog = 50;

    BlockProcessor(AcquisitionState& state, const LinkState& link, RepetitionAnalysis& analysis)
        : state_(state), link_(&link), analysis_(&analysis) {}

    // Measures the following blocks on another link, as a replay does with a file's kind.
    void UseLink(const LinkState& link) { link_ = &link; }

    // Processes one block. backlogBytes is what still waits in the serial port after the
    // block was read (0 when the port is not open); timeGraphVisible tells whether the time
    // graph can be drawn on. Returns the points to chart, empty when the block is not
    // charted; they stay valid until the next call.
    std::span<const ChartPoint> ProcessBlock(const SampleBlock& block, std::size_t backlogBytes,
                                             bool timeGraphVisible);

    // The speed of one sample of the given period (ms, signed) on the current link.
    double SpeedOf(float periodMs) const { return tavrix::SpeedOf(periodMs, *link_); }

  private:
    AcquisitionState& state_;
    const LinkState* link_;
    RepetitionAnalysis* analysis_;
    std::array<ChartPoint, kMaxBlockRecords> chart_{};
};

}  // namespace tavrix

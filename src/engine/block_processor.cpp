/*
 * Turns each block's record periods into speeds, advances the acquisition clock, records every
 * sample and passes it to the analysis in order, then decides whether the block is charted live.
 */
#include "engine/block_processor.h"

#include <cmath>

namespace tavrix {

double SpeedOf(float periodMs, const LinkState& link) {
    if (periodMs == 0)
        return 0;
    double v = 0;
    if (link.SerialLink())
        v = static_cast<double>(link.PositionScale) * 6 * 1000 / periodMs;
    if (link.HidLink())
        v = static_cast<double>(link.PositionScale) * 1000 / periodMs;
    if (std::fabs(v) < BlockProcessor::kDeadBand)
        v = 0;
    if (v > BlockProcessor::kSpeedLimit)
        v = BlockProcessor::kSpeedLimit;
    if (v < -BlockProcessor::kSpeedLimit)
        v = -BlockProcessor::kSpeedLimit;
    return v;
}

std::span<const ChartPoint> BlockProcessor::ProcessBlock(const SampleBlock& block,
                                                         std::size_t backlogBytes,
                                                         bool timeGraphVisible) {
    AcquisitionState& s = state_;
    const int n = block.size();

    std::array<double, kMaxBlockRecords> speed;
    for (int i = 0; i < n; ++i)
        speed[i] = SpeedOf(block.Periods[i]);

    for (int m = 0; m < n; ++m) {
        // A period's sign carries the direction: the clock advances by its absolute value while
        // the sample keeps the signed dt.
        const float dt = block.Periods[m] / 1000;
        s.ElapsedTime = s.ElapsedTime + std::fabs(dt);
        const SampleRecord sample{static_cast<float>(block.Positions[m]), dt,
                                  static_cast<float>(s.ElapsedTime), static_cast<float>(speed[m])};
        if (s.MemoOn)
            s.Samples.push_back(sample);
        // ElapsedTime is advanced before these calls, and KeepSample must come before
        // ProcessSample for the same sample.
        analysis_->KeepSample(sample);
        analysis_->ProcessSample(block.Positions[m], static_cast<float>(speed[m]));
    }

    // Live charting is the one thing dropped when data pile up: it stops at a backlog of
    // 400 bytes and resumes only after a block that leaves fewer than 50 waiting.
    std::span<const ChartPoint> charted;
    if (backlogBytes < kStopChartingBacklog && timeGraphVisible && s.LivePlot) {
        for (int i = 0; i < n; ++i) {
            chart_[i] = {std::fabs(block.Periods[i]) / 1000, block.Positions[i], speed[i]};
        }
        // The span points into chart_, which the next block overwrites.
        charted = std::span<const ChartPoint>(chart_.data(), static_cast<std::size_t>(n));
    } else {
        s.LivePlot = false;
    }
    // This runs after the charting test, so a block that brings the backlog from 450 down to 30 is
    // itself not charted; the next block is.
    if (backlogBytes < kResumeChartingBacklog)
        s.LivePlot = true;
    return charted;
}

}  // namespace tavrix

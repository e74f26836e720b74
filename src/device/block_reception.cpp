#include "device/block_reception.h"

#include <QString>

namespace tavrix {

void BlockReception::Take(const SampleBlock& block, std::size_t backlogBytes) {
    // Only the newest position is visible, so the label is written once per block; a serial
    // record counts six positions, so its shift is shown to the centimetre only.
    const double newest = block.Positions[static_cast<std::size_t>(block.LastIndex)];
    shiftLabel_.ShowShift(QString::fromStdString(session_.Link().SerialLink()
                                                     ? SerialShiftText(newest, locale_)
                                                     : HidShiftText(newest, locale_)));
    const auto points = session_.TakeBlock(block, backlogBytes, graph_.TimeGraphVisible());
    if (!points.empty())
        graph_.ChartBlock(points);
}

}  // namespace tavrix

#include "device/hid_receiver.h"

#include <QString>

namespace tavrix {

void HidReceiver::TakeReport(const HidReportBuffer& buffer) {
    if (!state_.Acquiring)
        return;
    const SampleBlock block = DecodeHidReport(buffer, link_);
    // Only the newest position is visible, so the label is written once per report.
    shiftLabel_.ShowShift(QString::fromStdString(
        HidShiftText(block.Positions[static_cast<std::size_t>(block.LastIndex)], locale_)));
    ++reports_;
    const auto points = processor_.Elabora_blocco(block, static_cast<std::size_t>(port_.Backlog()),
                                                  graph_.TimeGraphVisible());
    if (!points.empty())
        graph_.ChartBlock(points);
}

}  // namespace tavrix

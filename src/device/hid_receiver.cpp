/*
 * Decodes reports only while acquiring, counting each one handed to reception.
 */
#include "device/hid_receiver.h"

namespace tavrix {

void HidReceiver::TakeReport(const HidReportBuffer& buffer) {
    if (!session_.Acquiring())
        return;
    ++reports_;
    reception_.Take(DecodeHidReport(buffer, session_.Link()), 0);
}

}  // namespace tavrix

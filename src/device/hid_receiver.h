#pragma once

// The HID side of reception: while an acquisition runs, each input report is decoded with
// the board's scales into its eight samples and handed on to reception. Nothing waits
// behind a report: the next one is read only after this one is taken.

#include <QtGlobal>

#include "device/block_reception.h"
#include "engine/acquisition_session.h"
#include "engine/decoders.h"

namespace tavrix {

class HidReceiver {
  public:
    HidReceiver(const AcquisitionSession& session, BlockReception& reception)
        : session_(session), reception_(reception) {}

    // An input report just read into the buffer; ignored unless acquiring.
    void TakeReport(const HidReportBuffer& buffer);

    // Reports handed on since construction; for figures.
    qint64 ReportsDecoded() const { return reports_; }

  private:
    const AcquisitionSession& session_;
    BlockReception& reception_;
    qint64 reports_ = 0;
};

}  // namespace tavrix

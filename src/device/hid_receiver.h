#pragma once

// The HID side of reception: while an acquisition runs, each input report is decoded with
// the board's scales into its eight samples, the newest position is shown, and the block
// goes to block processing, which feeds the analysis and decides what to chart.

#include "device/comm_port.h"
#include "device/live_views.h"
#include "engine/block_processor.h"
#include "engine/decoders.h"
#include "engine/model.h"
#include "engine/text_format.h"

namespace tavrix {

class HidReceiver {
  public:
    // port is the serial port, whose backlog decides live charting as on the serial link (it
    // is 0 while the port is closed, as it is in HID mode).
    HidReceiver(const AcquisitionState& state, const LinkState& link, const CommPort& port,
                BlockProcessor& processor, LiveShiftLabel& shiftLabel, LiveTimeGraph& graph,
                const TextLocale& locale)
        : state_(state),
          link_(link),
          port_(port),
          processor_(processor),
          shiftLabel_(shiftLabel),
          graph_(graph),
          locale_(locale) {}

    // An input report just read into the buffer; ignored unless acquiring.
    void TakeReport(const HidReportBuffer& buffer);

    // Reports handed on since construction; for figures.
    qint64 ReportsDecoded() const { return reports_; }

  private:
    const AcquisitionState& state_;
    const LinkState& link_;
    const CommPort& port_;
    BlockProcessor& processor_;
    LiveShiftLabel& shiftLabel_;
    LiveTimeGraph& graph_;
    const TextLocale& locale_;
    qint64 reports_ = 0;
};

}  // namespace tavrix

#pragma once

// The serial receive handler: while an acquisition streams, it takes the waiting bytes a
// block at a time, decodes each block with the board's scales, shows the newest position and
// hands the block to block processing, which feeds the analysis and decides what to chart.

#include <QObject>
#include <QString>

#include "device/comm_port.h"
#include "device/live_views.h"
#include "engine/block_processor.h"
#include "engine/model.h"
#include "engine/text_format.h"

namespace tavrix {

class SerialReceiver : public QObject {
    Q_OBJECT

  public:
    SerialReceiver(CommPort& port, const AcquisitionState& state, const LinkState& link,
                   BlockProcessor& processor, LiveShiftLabel& shiftLabel, LiveTimeGraph& graph,
                   const TextLocale& locale, QObject* parent = nullptr);

    // Runs on every arrival of bytes. A block is taken only while more bytes than a block
    // are waiting, so one byte always stays behind.
    void OnSerialReceive();

    // Blocks handed on since construction; for figures.
    qint64 BlocksReceived() const { return blocks_; }
    // The largest backlog seen after taking a block; for figures.
    qint64 MaxBacklog() const { return maxBacklog_; }
    void ResetFigures() { blocks_ = maxBacklog_ = 0; }

  private:
    CommPort& port_;
    const AcquisitionState& state_;
    const LinkState& link_;
    BlockProcessor& processor_;
    LiveShiftLabel& shiftLabel_;
    LiveTimeGraph& graph_;
    const TextLocale& locale_;
    qint64 blocks_ = 0;
    qint64 maxBacklog_ = 0;
};

}  // namespace tavrix

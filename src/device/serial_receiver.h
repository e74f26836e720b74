#pragma once

// The serial receive handler: while an acquisition streams, it takes the waiting bytes a
// block at a time, decodes each block with the board's scales and hands it on to reception.

#include <QObject>

#include "device/block_reception.h"
#include "device/comm_port.h"
#include "engine/acquisition_session.h"

namespace tavrix {

class SerialReceiver : public QObject {
    Q_OBJECT

  public:
    SerialReceiver(CommPort& port, const AcquisitionSession& session, BlockReception& reception,
                   QObject* parent = nullptr);

    // Runs on every arrival of bytes. A block is taken only while more bytes than a block
    // are waiting, so one byte always stays behind.
    void OnSerialReceive();

    // Blocks handed on since construction; for figures.
    qint64 BlocksReceived() const { return blocks_; }
    // The largest backlog seen after taking a block; for figures.
    qint64 MaxBacklog() const { return maxBacklog_; }
    // Blocks after which the backlog was large enough to pause the charting; for figures.
    qint64 BlocksBehind() const { return blocksBehind_; }
    // The largest backlog after a block of the latest arrival of bytes; for figures.
    qint64 LastArrivalBacklog() const { return lastArrivalBacklog_; }
    void ResetFigures() { blocks_ = maxBacklog_ = blocksBehind_ = lastArrivalBacklog_ = 0; }

  private:
    CommPort& port_;
    const AcquisitionSession& session_;
    BlockReception& reception_;
    qint64 blocks_ = 0;
    qint64 maxBacklog_ = 0;
    qint64 blocksBehind_ = 0;
    qint64 lastArrivalBacklog_ = 0;
};

}  // namespace tavrix

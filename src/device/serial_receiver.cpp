/*
 * The receiver follows the port's BytesArrived. While an acquisition streams serially, it takes
 * blocks through CommPort::Input and decodes each with the session's Link. Each block that decoded
 * something goes to reception together with the backlog left behind it, and the figures are
 * updated along the way.
 */
#include "device/serial_receiver.h"

#include <algorithm>
#include <span>

#include "engine/decoders.h"

namespace tavrix {

SerialReceiver::SerialReceiver(CommPort& port, const AcquisitionSession& session,
                               BlockReception& reception, QObject* parent)
    : QObject(parent), port_(port), session_(session), reception_(reception) {
    // Connected for the receiver's whole life, so every arrival runs the handler.
    connect(&port_.Io(), &PortIo::BytesArrived, this, &SerialReceiver::OnSerialReceive);
}

void SerialReceiver::OnSerialReceive() {
    const int length = port_.InputLength();
    // A reply wait owns the bytes while the serial stream is off; outside an acquisition they
    // wait for the next flush.
    if (!session_.SerialStreamOn() || !session_.Acquiring() || length < 1)
        return;
    // Reset on each arrival that passes the checks; it stays 0 when no block is taken.
    lastArrivalBacklog_ = 0;
    // The session is checked again on each pass, since Take may end the acquisition or the stream;
    // with length 10 and 20 waiting, one block is taken and the 10 left stop the loop.
    while (session_.Acquiring() && session_.SerialStreamOn() && port_.InBufferCount() > length) {
        const QByteArray bytes = port_.Input();
        const SampleBlock block =
            DecodeSerialBlock(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                        static_cast<std::size_t>(bytes.size())),
                              session_.Link());
        // A block with LastIndex below 0 has already used its bytes but is neither counted nor
        // handed on.
        if (block.LastIndex < 0)
            continue;
        const qint64 backlog = port_.Backlog();
        if (backlog > maxBacklog_)
            maxBacklog_ = backlog;
        lastArrivalBacklog_ = std::max(lastArrivalBacklog_, backlog);
        // Counts the blocks after which the backlog reached the charting-stop threshold.
        if (static_cast<std::size_t>(backlog) >= BlockProcessor::kStopChartingBacklog)
            ++blocksBehind_;
        ++blocks_;
        reception_.Take(block, static_cast<std::size_t>(backlog));
    }
}

}  // namespace tavrix

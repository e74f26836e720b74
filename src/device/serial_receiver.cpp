#include "device/serial_receiver.h"

#include <span>

#include "engine/decoders.h"

namespace tavrix {

SerialReceiver::SerialReceiver(CommPort& port, const AcquisitionState& state, const LinkState& link,
                               BlockProcessor& processor, LiveShiftLabel& shiftLabel,
                               LiveTimeGraph& graph, const TextLocale& locale, QObject* parent)
    : QObject(parent),
      port_(port),
      state_(state),
      link_(link),
      processor_(processor),
      shiftLabel_(shiftLabel),
      graph_(graph),
      locale_(locale) {
    connect(&port_.Io(), &PortIo::BytesArrived, this, &SerialReceiver::OnSerialReceive);
}

void SerialReceiver::OnSerialReceive() {
    const int length = port_.InputLength();
    // A reply wait owns the bytes while SerialStreamOn is off; outside an acquisition they
    // wait for the next flush.
    if (!state_.SerialStreamOn || !state_.Acquiring || length < 1)
        return;
    while (state_.Acquiring && state_.SerialStreamOn && port_.InBufferCount() > length) {
        const QByteArray bytes = port_.Input();
        const SampleBlock block =
            DecodeSerialBlock(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                        static_cast<std::size_t>(bytes.size())),
                              link_);
        if (block.LastIndex < 0)
            continue;
        // Only the newest position is visible, so the label is written once per block.
        shiftLabel_.ShowShift(QString::fromStdString(
            SerialShiftText(block.Positions[static_cast<std::size_t>(block.LastIndex)], locale_)));

        const qint64 backlog = port_.Backlog();
        if (backlog > maxBacklog_)
            maxBacklog_ = backlog;
        ++blocks_;
        const auto points = processor_.Elabora_blocco(block, static_cast<std::size_t>(backlog),
                                                      graph_.TimeGraphVisible());
        if (!points.empty())
            graph_.ChartBlock(points);
    }
}

}  // namespace tavrix

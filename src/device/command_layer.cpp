#include "device/command_layer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>

namespace tavrix {

CommandLayer::CommandLayer(CommPort& port, AcquisitionSession& session, const LinkState& link,
                           DeviceStatus& status, const Clock& clock, QObject* parent)
    : QObject(parent), port_(port), session_(session), link_(link), status_(status), clock_(clock) {
    timer_.setParent(this);
    connect(&timer_, &QTimer::timeout, this, &CommandLayer::Timer_Seriale_Timer);
}

void CommandLayer::DispatchOnce() {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void CommandLayer::WaitMs(float durationMs) {
    using namespace std::chrono;
    const auto deadline =
        clock_.Now() + duration_cast<nanoseconds>(duration<double, std::milli>(durationMs));
    // The wake-up timer makes the sleep end at the deadline when nothing else happens.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (auto now = clock_.Now(); now < deadline; now = clock_.Now()) {
        wake.start(static_cast<int>(ceil<milliseconds>(deadline - now).count()));
        DispatchOnce();
    }
}

void CommandLayer::FlushInput() {
    if (!port_.IsOpen())
        return;
    const int length = port_.InputLength();
    port_.SetInputLength(0);
    port_.DiscardInput();
    port_.SetInputLength(length);
}

std::uint8_t CommandLayer::ReadReplyByte() {
    const bool streamOn = session_.SerialStreamOn();
    const int length = port_.InputLength();
    timer_.start(status_.ReplyTimeoutMs);
    session_.SetSerialStream(false);
    port_.SetInputLength(1);
    status_.ReplyDone = false;

    std::uint8_t byte = 0;
    while (!status_.ReplyDone) {
        if (port_.InBufferCount() < 1)
            DispatchOnce();
        if (port_.InBufferCount() >= 1) {
            byte = static_cast<std::uint8_t>(port_.Input().at(0));
            status_.ReplyDone = true;
        }
    }
    // The timer keeps running: its next tick only sets ReplyDone, and the next wait re-arms it.
    session_.SetSerialStream(streamOn);
    port_.SetInputLength(length);
    return byte;
}

Reply CommandLayer::ReadReplyBytes(int count) {
    Reply result{0};
    const bool streamOn = session_.SerialStreamOn();
    const int length = port_.InputLength();
    session_.SetSerialStream(false);
    timer_.start(status_.ReplyTimeoutMs);
    port_.SetInputLength(count);
    status_.ReplyDone = false;

    while (!status_.ReplyDone) {
        // Bytes already there need no event to be taken.
        if (port_.InBufferCount() < count)
            DispatchOnce();
        if (port_.InBufferCount() >= count) {
            const QByteArray bytes = port_.Input();
            result.assign(bytes.begin(), bytes.end());
            status_.ReplyDone = true;
        }
    }
    timer_.stop();
    session_.SetSerialStream(streamOn);
    port_.SetInputLength(length);
    return result;
}

std::optional<QString> CommandLayer::SendCommand(const QString& command) {
    std::optional<QString> failure;
    // With the HID link alive and no serial link, an unplugged board fails like a failed write.
    if (link_.HidLink() || (hid_ != nullptr && !link_.SerialLink())) {
        if (hid_ == nullptr || !hid_->HID_invia_stringa(command.toLatin1().toStdString())) {
            failure = QStringLiteral("The board cannot be reached over USB");
            const std::string problem = hid_ != nullptr ? hid_->Problem() : std::string();
            if (!problem.empty())
                *failure += QStringLiteral(": ") + QString::fromStdString(problem);
        }
    }
    if (link_.SerialLink()) {
        if (auto why = WriteSerial(command.toLatin1()); why && !failure)
            failure = why;
    }
    return failure;
}

std::optional<QString> CommandLayer::WriteSerial(const QByteArray& bytes) {
    QString why;
    if (!port_.Output(bytes, &why))
        return why;
    using namespace std::chrono;
    const auto deadline = clock_.Now() + milliseconds(status_.ReplyTimeoutMs);
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (port_.OutBufferCount() > 0) {
        const auto now = clock_.Now();
        if (now >= deadline) {
            port_.DiscardOutput();
            return QStringLiteral(
                       "Cannot write to port %1: the line did not take \"%2\" within "
                       "%3 ms. Check the handshaking in the port settings and the "
                       "cable.")
                .arg(port_.PortName(), QString::fromLatin1(bytes))
                .arg(status_.ReplyTimeoutMs);
        }
        wake.start(static_cast<int>(ceil<milliseconds>(deadline - now).count()));
        DispatchOnce();
    }
    return std::nullopt;
}

}  // namespace tavrix

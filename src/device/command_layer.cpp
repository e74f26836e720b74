/*
 * Runs queued exchanges with the board one at a time, driven by timers and port signals. Each
 * exchange settles, is sent over USB, serial or both, and waits for the serial output to drain. It
 * then waits for a fixed count of reply bytes or for a USB report, and always ends in Finish.
 * Finish hands the result to the exchange's callback and restarts the zero-delay pump, which takes
 * the next exchange or emits idle() when the queue is empty. While serial reply bytes are awaited,
 * the session's serial stream is turned off and restored afterwards.
 */
#include "device/command_layer.h"

#include <chrono>

namespace tavrix {

namespace {
// How often a line held by its handshaking is looked at while the command waits to leave.
constexpr int kDrainPollMs = 2;
}  // namespace

CommandLayer::CommandLayer(CommPort& port, AcquisitionSession& session, const LinkState& link,
                           DeviceStatus& status, const Clock& clock, QObject* parent)
    : QObject(parent), port_(port), session_(session), link_(link), status_(status), clock_(clock) {
    pump_.setSingleShot(true);
    pump_.setInterval(0);
    connect(&pump_, &QTimer::timeout, this, &CommandLayer::Pump);
    stepTimer_.setSingleShot(true);
    stepTimer_.setTimerType(Qt::PreciseTimer);
    connect(&stepTimer_, &QTimer::timeout, this, [this] {
        // One timer serves three steps; what its timeout means depends on step_.
        switch (step_) {
            case Step::Settling:
                SendNow();
                break;
            case Step::Draining:
                CheckDrained();
                break;
            case Step::AwaitingHid:
                // USB counts as answered when any report arrived since the command was sent.
                result_.hidAnswered = hid_ != nullptr && hid_->ReportsRead() != hidReportsBefore_;
                Finish();
                break;
            case Step::AwaitingReply:
                break;
        }
    });
    timeout_.setSingleShot(true);
    timeout_.setTimerType(Qt::PreciseTimer);
    connect(&timeout_, &QTimer::timeout, this, &CommandLayer::TimedOut);
    connect(&port_.Io(), &PortIo::BytesArrived, this, [this] {
        // Bytes arriving outside a reply wait are left in the buffer here.
        if (current_ && step_ == Step::AwaitingReply)
            CheckReply();
    });
    connect(&port_.Io(), &PortIo::Lost, this, &CommandLayer::OnPortLost);
}

void CommandLayer::Queue(Exchange exchange, ExchangeDone done) {
    queue_.push_back(Pending{std::move(exchange), std::move(done)});
    // While an exchange runs, its Finish restarts the pump, which picks this one up.
    if (!current_)
        pump_.start();
}

void CommandLayer::After(int ms, std::function<void()> done) {
    // The callback runs from the event loop after ms milliseconds; being tied to this object, it
    // does not run once the layer is gone.
    QTimer::singleShot(ms, Qt::PreciseTimer, this, std::move(done));
}

void CommandLayer::FlushInput() {
    if (!port_.IsOpen())
        return;
    const int length = port_.InputLength();
    // The input length is restored after the discard, so later reads keep it.
    port_.SetInputLength(0);
    port_.DiscardInput();
    port_.SetInputLength(length);
}

int CommandLayer::TimeoutOf(const Exchange& exchange) const {
    // The exchange's own time-out wins; otherwise the board status's reply time-out applies.
    return exchange.timeoutMs.value_or(status_.ReplyTimeoutMs);
}

void CommandLayer::Pump() {
    // Guards against a second pump event while an exchange is still running.
    if (current_)
        return;
    if (queue_.empty()) {
        emit idle();
        return;
    }
    current_ = std::move(queue_.front());
    queue_.pop_front();
    Begin();
}

void CommandLayer::Begin() {
    // Each exchange starts with no reply and no failure.
    result_ = ExchangeResult{};
    step_ = Step::Settling;
    if (current_->exchange.settleMs > 0)
        stepTimer_.start(current_->exchange.settleMs);
    else
        SendNow();
}

std::optional<QString> CommandLayer::SendOverHid(const QByteArray& command) {
    if (hid_ != nullptr && hid_->WriteCommand(command.toStdString()))
        return std::nullopt;
    QString failure = QStringLiteral("The board cannot be reached over USB");
    const std::string problem = hid_ != nullptr ? hid_->Problem() : std::string();
    if (!problem.empty())
        failure += QStringLiteral(": ") + QString::fromStdString(problem);
    return failure;
}

void CommandLayer::SendNow() {
    const Exchange& exchange = current_->exchange;
    if (exchange.flushFirst)
        FlushInput();
    if (exchange.command.isEmpty()) {
        AwaitReply();
        return;
    }
    if (exchange.route == Exchange::Route::SerialOnly && !port_.IsOpen()) {
        // A serial-only exchange on a closed port finishes with no failure and an empty reply.
        Finish();
        return;
    }
    const bool overHid = exchange.route == Exchange::Route::Active &&
                         (link_.HidLink() || (hid_ != nullptr && !link_.SerialLink()));
    // Both paths can be true at once, and the command then goes out both ways.
    const bool overSerial = exchange.route == Exchange::Route::SerialOnly || link_.SerialLink();
    if (hid_ != nullptr)
        hidReportsBefore_ = hid_->ReportsRead();
    // With the HID link alive and no serial link, an unplugged board fails like a failed write.
    if (overHid)
        result_.failure = SendOverHid(exchange.command);
    // Without serial, a USB failure finishes at once; otherwise the reply wait decides.
    if (!overSerial) {
        if (result_.failure)
            Finish();
        else
            AwaitReply();
        return;
    }
    QString why;
    if (!port_.Output(exchange.command, &why)) {
        // A USB failure already recorded is kept in preference to the serial one.
        if (!result_.failure)
            result_.failure = why;
        Finish();
        return;
    }
    step_ = Step::Draining;
    // The drain gets the same time span as the reply, measured on the injected clock.
    drainDeadline_ = clock_.Now() + std::chrono::milliseconds(TimeoutOf(exchange));
    CheckDrained();
}

void CommandLayer::CheckDrained() {
    if (port_.OutBufferCount() > 0) {
        if (clock_.Now() < drainDeadline_) {
            // Checks again every 2 ms until the output buffer is empty or the deadline passes.
            stepTimer_.start(kDrainPollMs);
            return;
        }
        // A line held by its handshaking: the bytes are thrown away rather than sent later.
        port_.DiscardOutput();
        result_.failure =
            QStringLiteral(
                "Cannot write to port %1: the line did not take \"%2\" within "
                "%3 ms. Check the handshaking in the port settings and the "
                "cable.")
                .arg(port_.PortName(), QString::fromLatin1(current_->exchange.command))
                .arg(TimeoutOf(current_->exchange));
        Finish();
        return;
    }
    // A USB failure is reported only once the serial bytes have left.
    if (result_.failure) {
        Finish();
        return;
    }
    AwaitReply();
}

void CommandLayer::AwaitReply() {
    const Exchange& exchange = current_->exchange;
    // Reply bytes are awaited only on an open serial port; otherwise a USB answer wait follows if
    // one is asked for, or the exchange ends at once.
    if (exchange.replyBytes > 0 && port_.IsOpen()) {
        step_ = Step::AwaitingReply;
        streamWasOn_ = session_.SerialStreamOn();
        session_.SetSerialStream(false);
        timeout_.start(TimeoutOf(exchange));
        // Bytes already there need no arrival to be taken.
        CheckReply();
        return;
    }
    if (exchange.hidAnswerMs > 0 && hid_ != nullptr) {
        step_ = Step::AwaitingHid;
        stepTimer_.start(exchange.hidAnswerMs);
        return;
    }
    Finish();
}

void CommandLayer::CheckReply() {
    const int count = current_->exchange.replyBytes;
    // Too few bytes waiting: the next arrival or the time-out decides.
    if (port_.InBufferCount() < count)
        return;
    const int length = port_.InputLength();
    // Exactly count bytes are taken: with 3 expected and 5 waiting, 2 stay for later reads.
    port_.SetInputLength(count);
    const QByteArray bytes = port_.Input();
    port_.SetInputLength(length);
    result_.reply.assign(bytes.begin(), bytes.end());
    Finish();
}

void CommandLayer::TimedOut() {
    // A time-out arriving after the exchange already ended does nothing.
    if (current_ && step_ == Step::AwaitingReply)
        Finish();
}

void CommandLayer::OnPortLost() {
    if (!current_)
        return;
    // A loss while settling or awaiting USB is not acted on here; a reply wait ends with whatever
    // reply it has, and a drain also records a failure.
    if (step_ == Step::AwaitingReply || step_ == Step::Draining) {
        if (step_ == Step::Draining && !result_.failure)
            result_.failure = QStringLiteral("The port %1 went away.").arg(port_.PortName());
        Finish();
    }
}

void CommandLayer::Finish() {
    stepTimer_.stop();
    if (step_ == Step::AwaitingReply) {
        timeout_.stop();
        session_.SetSerialStream(streamWasOn_);
    }
    // current_ is cleared before the callback, so a callback that queues finds the layer free.
    Pending finished = std::move(*current_);
    current_.reset();
    // The result is copied, because the next Begin resets result_.
    const ExchangeResult result = result_;
    // The next exchange starts from the event loop, after the callback had its say.
    pump_.start();
    if (finished.done)
        finished.done(result);
}

}  // namespace tavrix

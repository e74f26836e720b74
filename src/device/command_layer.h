#pragma once

// The one link to the board: every command goes through here as an exchange (an optional
// settle time, a flush, the command, then the reply awaited with a time-out), one exchange at
// a time in the order they were queued. Nothing waits inside a call: an exchange runs on the
// event loop (timers, the port's arrivals) and its end is reported to the caller's callback,
// always later, never from inside Queue. While an exchange waits for serial reply bytes the
// serial stream is off, so the receive handler never takes reply bytes as samples.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "device/clock.h"
#include "device/comm_port.h"
#include "device/device_status.h"
#include "device/hid_device.h"
#include "engine/acquisition_session.h"
#include "engine/model.h"

namespace tavrix {

// Reply bytes, index 0 first. A wait that timed out gives the single byte 0.
using Reply = std::vector<std::uint8_t>;

// One command and what it waits for.
struct Exchange {
    enum class Route {
        Active,      // the active link(s): the HID link while there is one, the serial port
        SerialOnly,  // the serial port whatever the active link; nothing when it is closed
    };
    QByteArray command;  // sent unchanged; empty sends nothing
    Route route = Route::Active;
    int settleMs = 0;         // waited before anything else (a line just opened settles)
    bool flushFirst = false;  // bytes waiting on the serial port are thrown away before sending
    int replyBytes = 0;       // serial reply bytes awaited; none when the serial port is closed
    int hidAnswerMs = 0;      // how long an input report from the USB board is waited for
    std::optional<int> timeoutMs;  // the reply time-out; none takes DeviceStatus::ReplyTimeoutMs
};

struct ExchangeResult {
    std::optional<QString> failure;  // why the command could not be sent
    Reply reply{0};                  // the awaited serial bytes, {0} when they did not all come
    bool hidAnswered = false;        // an input report came from the USB board meanwhile
    bool Sent() const { return !failure.has_value(); }
    bool Replied(int count) const { return static_cast<int>(reply.size()) >= count && count > 0; }
};

using ExchangeDone = std::function<void(const ExchangeResult&)>;

class CommandLayer : public QObject {
    Q_OBJECT

  public:
    CommandLayer(CommPort& port, AcquisitionSession& session, const LinkState& link,
                 DeviceStatus& status, const Clock& clock, QObject* parent = nullptr);

    // The HID link, once there is one; commands go to it while HidLink() is set, and also while
    // there is no serial link (so a command to an unplugged board fails).
    void SetHidDevice(HidDevice* hid) { hid_ = hid; }
    HidDevice* Hid() const { return hid_; }

    // Queues the exchange behind those already queued; done (may be empty) is called with its
    // result once it is over, from the event loop.
    void Queue(Exchange exchange, ExchangeDone done = {});
    // Calls done from the event loop once the given time has passed, without holding the link.
    void After(int ms, std::function<void()> done);
    // True while an exchange runs or waits its turn.
    bool Busy() const { return current_.has_value() || !queue_.empty(); }
    // Throws away every byte waiting on the serial port; silent when the port is closed.
    void FlushInput();

  signals:
    // The queue has run empty.
    void idle();

  private:
    struct Pending {
        Exchange exchange;
        ExchangeDone done;
    };
    enum class Step { Settling, Draining, AwaitingReply, AwaitingHid };

    void Pump();
    void Begin();
    void SendNow();
    void CheckDrained();
    void AwaitReply();
    void CheckReply();
    void TimedOut();
    void Finish();
    // The serial port went away: a wait in progress would only run into its time-out.
    void OnPortLost();
    std::optional<QString> SendOverHid(const QByteArray& command);
    int TimeoutOf(const Exchange& exchange) const;

    CommPort& port_;
    AcquisitionSession& session_;
    const LinkState& link_;
    DeviceStatus& status_;
    const Clock& clock_;
    HidDevice* hid_ = nullptr;

    std::deque<Pending> queue_;
    std::optional<Pending> current_;
    ExchangeResult result_;
    Step step_ = Step::Settling;
    std::chrono::nanoseconds drainDeadline_{};
    std::int64_t hidReportsBefore_ = 0;
    bool streamWasOn_ = false;
    QTimer pump_;       // starts the next exchange from the event loop
    QTimer stepTimer_;  // the settle time, the drain's polling, the HID answer's wait
    QTimer timeout_;    // the reply time-out
};

}  // namespace tavrix

#pragma once

// The request/reply layer to the board: commands go out over the active link(s), replies are
// awaited on the serial port with a time-out. Every wait keeps dispatching events (and sleeps
// while there are none), so the user interface and the receive handlers run inside it.
// The serial stream is switched off for the duration of a reply wait, so the receive handler never
// takes reply bytes as samples.

#include <QObject>
#include <QTimer>
#include <cstdint>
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

class CommandLayer : public QObject {
    Q_OBJECT

  public:
    CommandLayer(CommPort& port, AcquisitionSession& session, const LinkState& link,
                 DeviceStatus& status, const Clock& clock, QObject* parent = nullptr);

    // The HID link, once there is one; commands go to it while HidLink() is set, and also while
    // there is no serial link (so a command to an unplugged board fails).
    void SetHidDevice(HidDevice* hid) { hid_ = hid; }
    HidDevice* Hid() const { return hid_; }

    // Waits the given time while dispatching events. 0 returns at once.
    void WaitMs(float durationMs);
    // Throws away every byte waiting on the serial port; silent when the port is closed.
    void FlushInput();
    // One reply byte, 0 when the time-out came first.
    std::uint8_t ReadReplyByte();
    // Exactly count reply bytes (more stay buffered), or {0} when the time-out came first.
    Reply ReadReplyBytes(int count);
    // Sends the command text unchanged over the active link(s). Says why when it could not
    // be sent; nothing when it went out.
    [[nodiscard]] std::optional<QString> SendCommand(const QString& command);
    // Writes the bytes to the serial port, whatever the active link, and waits for them to
    // leave; a line that does not take them within the reply time-out (held by its
    // handshaking) is a failure, and the bytes are thrown away rather than sent later.
    [[nodiscard]] std::optional<QString> WriteSerial(const QByteArray& bytes);

    // The reply time-out timer: each tick ends the wait in progress.
    QTimer& Timer_Seriale() { return timer_; }
    void Timer_Seriale_Timer() { status_.ReplyDone = true; }

  private:
    // Dispatches pending events, or sleeps until the next one.
    static void DispatchOnce();

    CommPort& port_;
    AcquisitionSession& session_;
    const LinkState& link_;
    DeviceStatus& status_;
    const Clock& clock_;
    HidDevice* hid_ = nullptr;
    QTimer timer_;
};

}  // namespace tavrix

#pragma once

// The board on USB HID: follows its plugging (HidLink(), LinkStatus and the caption), keeps it
// open while it is plugged, takes its input reports into HidInBuffer on the user-interface
// thread, hands them to reception, and writes commands as output reports.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "device/device_status.h"
#include "device/discovery.h"
#include "device/hid_backend.h"
#include "device/hid_device.h"
#include "device/hid_plug_watch.h"
#include "device/hid_reader.h"
#include "device/hid_receiver.h"
#include "engine/model.h"
#include "interfaces/prompts.h"

namespace tavrix {

inline constexpr std::size_t kHidOutBufferBytes = 9;
using HidOutReport = std::array<std::uint8_t, kHidOutBufferBytes>;

// What the user is told when the board is plugged in but this user may not open it.
QString HidPermissionMessage(const QString& devicePath);

class HidTransport : public QObject, public HidDevice {
    Q_OBJECT

  public:
    HidTransport(HidBackend& backend, LinkState& link, DeviceStatus& status, HidReceiver& receiver,
                 CaptionView& caption, Prompts& prompts, QObject* parent = nullptr);
    ~HidTransport() override;

    // Starts following the HID devices; the first look comes at the next dispatch of events.
    bool ConnectToHID();
    // Stops following them and closes the board.
    bool DisconnectFromHID();

    // The notifications, on the user-interface thread.
    void OnPlugged(const HidDeviceInfo& device);
    void OnUnplugged(const HidDeviceInfo& device);
    // Opens the board when it is listed and not open yet; closes it when it is gone.
    void OnChanged();
    // One input report (its data, without the report ID).
    void OnRead(const QByteArray& data);

    // HidDevice: the command's characters after the report ID 0, at most 8 of them.
    bool WriteCommand(const std::string& command) override;
    const HidReportBuffer& HidInBuffer() const override { return in_; }
    std::int64_t ReportsRead() const override { return reportsRead_; }
    std::string Problem() const override { return problem_.toStdString(); }

    // Writes HidOutBuffer as an output report; false when no board is open or it failed.
    bool WriteSomeData();
    const HidOutReport& HidOutBuffer() const { return out_; }

    bool BoardOpen() const { return connection_ != nullptr; }

  signals:
    // The board went away: unplugged, or it failed and could not be opened again. device
    // names it, reason says what happened.
    void BoardLost(const QString& device, const QString& reason);

  private:
    // Opens the board and starts reading it. A failure is shown unless quiet; its account
    // is returned, empty on success.
    QString OpenBoard(bool quiet = false);
    void CloseBoard();
    void OnReaderFailed();

    HidBackend& backend_;
    LinkState& link_;
    DeviceStatus& status_;
    HidReceiver& receiver_;
    CaptionView& caption_;
    Prompts& prompts_;
    HidPlugWatch watch_;

    std::unique_ptr<HidConnection> connection_;
    std::unique_ptr<HidReader> reader_;  // reads connection_, so it goes first
    HidReportBuffer in_{};
    HidOutReport out_{};
    std::int64_t reportsRead_ = 0;
    int readerGeneration_ = 0;  // tells the notices of a reader closed since from the live one
    QString problem_;
    bool opening_ = false;
};

}  // namespace tavrix

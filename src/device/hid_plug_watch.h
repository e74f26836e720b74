#pragma once

// Notices of HID devices coming and going, from comparing what is plugged in now with what
// was plugged in at the previous look. The first look runs at the first dispatch of events
// after Start, so a device already attached is reported at once; then one every 500 ms, on
// the thread that owns the watch.

#include <QObject>
#include <QTimer>
#include <vector>

#include "device/hid_backend.h"

namespace tavrix {

class HidPlugWatch : public QObject {
    Q_OBJECT

  public:
    static constexpr int kLookIntervalMs = 500;

    explicit HidPlugWatch(HidBackend& backend, QObject* parent = nullptr);

    void Start();
    // Forgets what it saw: after a new Start every device is reported plugged again.
    void Stop();
    bool Watching() const { return timer_.isActive(); }

    // What the latest look found.
    const std::vector<HidDeviceInfo>& Devices() const { return devices_; }

    // Compares with the previous look now and reports the differences.
    void Look();

  signals:
    // One notice for every device that came or went, then one Changed when any did.
    void Plugged(const tavrix::HidDeviceInfo& device);
    void Unplugged(const tavrix::HidDeviceInfo& device);
    void Changed();

  private:
    HidBackend& backend_;
    QTimer timer_;
    std::vector<HidDeviceInfo> devices_;
    bool looking_ = false;
};

}  // namespace tavrix

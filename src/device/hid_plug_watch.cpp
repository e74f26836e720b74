#include "device/hid_plug_watch.h"

#include <algorithm>

namespace tavrix {

namespace {
bool Contains(const std::vector<HidDeviceInfo>& devices, const HidDeviceInfo& device) {
    return std::find(devices.begin(), devices.end(), device) != devices.end();
}
}  // namespace

HidPlugWatch::HidPlugWatch(HidBackend& backend, QObject* parent)
    : QObject(parent), backend_(backend) {
    timer_.setParent(this);
    connect(&timer_, &QTimer::timeout, this, &HidPlugWatch::Look);
}

void HidPlugWatch::Start() {
    // The first tick comes at the next dispatch; Look then sets the regular interval.
    timer_.start(0);
}

void HidPlugWatch::Stop() {
    timer_.stop();
    devices_.clear();
}

void HidPlugWatch::Look() {
    if (timer_.isActive() && timer_.interval() != kLookIntervalMs)
        timer_.start(kLookIntervalMs);
    // A handler that waits (a message box, a reply wait) dispatches events, and with them
    // the next tick; that look is skipped rather than reporting the same change twice.
    if (looking_)
        return;
    looking_ = true;

    std::vector<HidDeviceInfo> now = backend_.Enumerate();
    const std::vector<HidDeviceInfo> before = std::exchange(devices_, now);
    bool changed = false;
    for (const HidDeviceInfo& device : before) {
        if (!Contains(now, device)) {
            changed = true;
            emit Unplugged(device);
        }
    }
    for (const HidDeviceInfo& device : now) {
        if (!Contains(before, device)) {
            changed = true;
            emit Plugged(device);
        }
    }
    if (changed)
        emit Changed();
    looking_ = false;
}

}  // namespace tavrix

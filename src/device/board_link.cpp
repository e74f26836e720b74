/*
 * Owns the board's serial and USB pieces. It creates a USB transport for each probe, drops it
 * again when the probe finds nothing, and drops it when the link is closed or destroyed.
 */
#include "device/board_link.h"

#include "device/hid_probe.h"
#include "device/hid_transport.h"

namespace tavrix {

BoardLink::BoardLink(AcquisitionSession& session, LinkState& link, DeviceStatus& status,
                     const Clock& clock, std::unique_ptr<HidBackend> hidBackend)
    : link_(link),
      status_(status),
      port_(io_),
      commands_(port_, session, link, status, clock),
      hidBackend_(std::move(hidBackend)) {}

BoardLink::~BoardLink() {
    CloseUsb();
}

void BoardLink::LookForUsbBoard(HidReceiver& receiver, CaptionView& caption, Prompts& prompts,
                                std::function<void(bool seen)> seen) {
    // Each look makes a new transport and replaces any earlier one.
    hid_ = std::make_unique<HidTransport>(*hidBackend_, link_, status_, receiver, caption, prompts);
    ProbeHid(*hid_, commands_, link_, prompts, [this, seen = std::move(seen)](bool found) {
        // The transport is dropped before seen runs, so the callback already finds Hid() null.
        if (!found)
            hid_.reset();
        seen(found);
    });
}

void BoardLink::CloseUsb() {
    if (!hid_)
        return;
    // The command layer is detached first so no command is sent to a transport that is being
    // closed.
    if (commands_.Hid() == hid_.get())
        commands_.SetHidDevice(nullptr);
    hid_->DisconnectFromHID();
    hid_.reset();
}

}  // namespace tavrix

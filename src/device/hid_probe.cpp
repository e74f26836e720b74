/*
 * Starts the plug watch, then after kHidProbeWaitMs lets HidLink() decide whether the HID link is
 * kept or stopped again.
 */
#include "device/hid_probe.h"

namespace tavrix {

void ProbeHid(HidTransport& hid, CommandLayer& commands, const LinkState& link, Prompts& prompts,
              std::function<void(bool)> seen) {
    hid.ConnectToHID();
    commands.After(kHidProbeWaitMs, [&hid, &commands, &link, &prompts, seen = std::move(seen)] {
        if (!link.HidLink()) {
            // The command layer's device is cleared only when it is this transport.
            if (commands.Hid() == &hid)
                commands.SetHidDevice(nullptr);
            hid.DisconnectFromHID();
            seen(false);
            return;
        }
        commands.SetHidDevice(&hid);
        prompts.Beep();
        seen(true);
    });
}

}  // namespace tavrix

#include "device/hid_probe.h"

#include <QCoreApplication>

namespace tavrix {

std::unique_ptr<HidTransport> ProbeHid(std::unique_ptr<HidTransport> hid, CommandLayer& commands,
                                       const LinkState& link, Prompts& prompts) {
    hid->ConnectToHID();
    QCoreApplication::processEvents();
    commands.WaitMs(kHidProbeWaitMs);
    if (!link.HidLink()) {
        if (commands.Hid() == hid.get())
            commands.SetHidDevice(nullptr);
        hid->DisconnectFromHID();
        return nullptr;
    }
    commands.SetHidDevice(hid.get());
    prompts.Beep();
    return hid;
}

}  // namespace tavrix

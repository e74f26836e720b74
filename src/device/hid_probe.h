#pragma once

// The start-up's look for the board on USB: the HID link is started and given half a second
// in which a plugged board reports itself; a timer gives the answer, nothing waits.

#include <functional>

#include "device/command_layer.h"
#include "device/hid_transport.h"
#include "engine/model.h"
#include "interfaces/prompts.h"

namespace tavrix {

inline constexpr int kHidProbeWaitMs = 500;

// Board seen (HidLink() set): the commands go to the HID link from now on, the beep sounds,
// and seen(true): the caller keeps the link for the rest of the run. Otherwise the link is
// disconnected and seen(false): the caller takes the serial fall-back.
void ProbeHid(HidTransport& hid, CommandLayer& commands, const LinkState& link, Prompts& prompts,
              std::function<void(bool)> seen);

}  // namespace tavrix

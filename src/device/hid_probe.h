#pragma once

// The start-up's look for the board on USB: the HID link is started and given half a second
// of events in which a plugged board reports itself.

#include <memory>

#include "device/command_layer.h"
#include "device/hid_transport.h"
#include "device/prompts.h"
#include "engine/model.h"

namespace tavrix {

inline constexpr float kHidProbeWaitMs = 500;

// Board seen (HidLink() set): the commands go to the HID link from now on, the beep sounds,
// and the link is handed back to live for the rest of the run. Otherwise the link is
// disconnected and nothing is returned; the caller takes the serial fall-back.
std::unique_ptr<HidTransport> ProbeHid(std::unique_ptr<HidTransport> hid, CommandLayer& commands,
                                       const LinkState& link, Prompts& prompts);

}  // namespace tavrix

#pragma once

// What the command layer and the type query need of the USB HID link: sending a command and
// the last input report received. The HID transport implements it.

#include <cstdint>
#include <string>

#include "engine/decoders.h"

namespace tavrix {

class HidDevice {
  public:
    virtual ~HidDevice() = default;
    // False when the command could not be written (no board open, the write failed).
    virtual bool WriteCommand(const std::string& command) = 0;
    // The last input report, report ID at index 0.
    virtual const HidReportBuffer& HidInBuffer() const = 0;
    // Input reports read so far: a count that grew across a wait means the board answered.
    virtual std::int64_t ReportsRead() const = 0;
    // Why commands cannot reach the board now, empty while nothing is known against it.
    virtual std::string Problem() const = 0;
};

}  // namespace tavrix

#pragma once

// What the link knows about the board beyond the engine's LinkState: the status text of the
// caption, the reply time-out and the channel information the board reported.

#include <QString>
#include <cstdint>
#include <optional>

namespace tavrix {

struct DeviceStatus {
    // Follows the version caption directly, so it begins with a blank.
    QString LinkStatus = QStringLiteral(" unplugged");
    // Time-out of a reply wait. A probe uses its own shorter one and leaves this as it is.
    std::int16_t ReplyTimeoutMs = 1000;

    // The type the board told, none until it has answered a type query. A board found anew
    // (probed, or plugged in) has not told it yet: its scales must be asked before measuring.
    std::optional<int> BoardType;

    std::int32_t DeviceChannelMask = 0;   // bit n set: channel n + 1 enabled
    std::int32_t DeviceSamplingTime = 0;  // hundredths of a second
    std::int32_t DeviceSampleCount = 0;   // the same reply word as the sampling time
    std::int16_t DeviceChannelCount = 0;  // set bits among bits 0 to 15 of the mask
};

}  // namespace tavrix

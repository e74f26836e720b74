#pragma once

// Whole captures of a profile: every record the board sends from the start of the profile
// to its end, as a player or a decoder test would receive them.

#include <cstdint>
#include <vector>

#include "simulation/motion_profile.h"
#include "simulation/record_source.h"

namespace tavrix::sim {

// The records with times up to the profile's end.
std::vector<BoardRecord> CaptureRecords(const MotionProfile& profile, int boardType,
                                        RecordLink link, IdleMode idle = IdleMode::Records);

// The serial stream: 6-byte records back to back.
std::vector<std::uint8_t> SerialCapture(const MotionProfile& profile, int boardType,
                                        IdleMode idle = IdleMode::Records);

// The HID stream: 64-byte input report data (without report IDs) back to back, eight
// records each; the last report is filled up as EncodeHidReport does.
std::vector<std::uint8_t> HidCapture(const MotionProfile& profile, int boardType,
                                     IdleMode idle = IdleMode::Records);

}  // namespace tavrix::sim

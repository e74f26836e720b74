#pragma once

// Turns a motion profile into the records the board sends, sampled the way the board
// samples: a record each time the position count reaches the next step, carrying the time
// since the previous step, and while the load is still a record with the unchanged
// position and period 0 every 100 ms.

#include <cstdint>
#include <optional>

#include "simulation/motion_profile.h"

namespace tavrix::sim {

// A serial record stands for six position counts, an HID record for one.
enum class RecordLink { Serial, Hid };

constexpr int CountsPerRecord(RecordLink link) {
    return link == RecordLink::Serial ? 6 : 1;
}

// What the board sends while the load is still.
enum class IdleMode {
    Records,  // a record with the unchanged position and period 0 every kIdleInterval
    Silent,   // nothing
};

struct BoardRecord {
    std::int16_t positionCount = 0;  // round(position / PositionScale), saturated
    std::int32_t periodTicks = 0;    // time since the previous step in board ticks, signed
                                     // by the direction (positive upwards); 0 when idle
    double time = 0;                 // s from the start of the profile, when it is sent
};

class RecordSource {
  public:
    static constexpr double kIdleInterval = 0.1;  // s

    // boardType chooses the scales (an unknown type has those of type 3). The profile must
    // outlive the source.
    RecordSource(const MotionProfile& profile, int boardType, RecordLink link, IdleMode idle);

    // The next record in time. Once the profile has ended the load stays still, so with idle
    // records the stream never ends; with a silent idle it ends (nullopt) at the profile's
    // end.
    std::optional<BoardRecord> Next();

    // The position count of the last record (or of the start), before any saturation.
    std::int64_t CurrentCount() const { return count_; }

  private:
    BoardRecord Emit(double time, int direction);
    int DirectionAt(double position) const;
    double Threshold(int direction) const;  // position (mm) where the next step is reached

    const MotionProfile* profile_;
    double positionScale_;
    double periodScale_;
    int step_;
    IdleMode idle_;

    std::int64_t count_;
    double scanTime_ = 0;
    double scanPosition_;
    double lastStepTime_ = 0;
    double lastRecordTime_ = 0;
};

}  // namespace tavrix::sim

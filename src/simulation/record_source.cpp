#include "simulation/record_source.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/board.h"

namespace tavrix::sim {

namespace {

// Fine enough that a load at several metres a second moves about one HID step per scan;
// crossings inside a scan are placed by linear interpolation.
constexpr double kScanStep = 0.0005;  // s

template <typename T>
T Saturate(double value) {
    const double lo = std::numeric_limits<T>::min();
    const double hi = std::numeric_limits<T>::max();
    return static_cast<T>(std::clamp(value, lo, hi));
}

}  // namespace

RecordSource::RecordSource(const MotionProfile& profile, int boardType, RecordLink link,
                           IdleMode idle)
    : profile_(&profile), step_(CountsPerRecord(link)), idle_(idle) {
    const BoardScales scales = ScalesForBoardType(boardType);
    positionScale_ = scales.PositionScale;
    periodScale_ = scales.PeriodScale;
    scanPosition_ = profile_->PositionAt(0);
    count_ = std::llround(scanPosition_ / positionScale_);
}

BoardRecord RecordSource::Emit(double time, int direction) {
    BoardRecord record;
    record.time = time;
    record.positionCount = Saturate<std::int16_t>(static_cast<double>(count_));
    if (direction != 0) {
        const double ticks = std::round((time - lastStepTime_) * 1000 / periodScale_);
        record.periodTicks = Saturate<std::int32_t>(direction * ticks);
        lastStepTime_ = time;
    }
    lastRecordTime_ = time;
    return record;
}

int RecordSource::DirectionAt(double position) const {
    // The count round(position / scale) has reached the next step up or down. Holding
    // exactly on a boundary is no crossing, so a load at rest never chatters.
    if (position > Threshold(1))
        return 1;
    if (position < Threshold(-1))
        return -1;
    return 0;
}

double RecordSource::Threshold(int direction) const {
    return (static_cast<double>(count_ + direction * step_) - 0.5 * direction) * positionScale_;
}

std::optional<BoardRecord> RecordSource::Next() {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    for (;;) {
        const double idleDue =
            idle_ == IdleMode::Records ? lastRecordTime_ + kIdleInterval : kNever;
        if (scanTime_ >= profile_->Duration()) {
            // The load no longer moves; only a step still owed to its final position is left.
            if (const int direction = DirectionAt(scanPosition_); direction != 0) {
                count_ += direction * step_;
                return Emit(scanTime_, direction);
            }
            if (idleDue == kNever)
                return std::nullopt;
            scanTime_ = idleDue;
            return Emit(idleDue, 0);
        }

        const double end = std::min({scanTime_ + kScanStep, idleDue, profile_->Duration()});
        const double position = profile_->PositionAt(end);
        if (const int direction = DirectionAt(position); direction != 0) {
            const double threshold = Threshold(direction);
            const double rise = position - scanPosition_;
            const double fraction =
                rise == 0 ? 0.0 : std::clamp((threshold - scanPosition_) / rise, 0.0, 1.0);
            const double crossing = scanTime_ + (end - scanTime_) * fraction;
            count_ += direction * step_;
            scanTime_ = crossing;
            scanPosition_ = profile_->PositionAt(crossing);
            return Emit(crossing, direction);
        }

        scanTime_ = end;
        scanPosition_ = position;
        if (end == idleDue)
            return Emit(idleDue, 0);
    }
}

}  // namespace tavrix::sim

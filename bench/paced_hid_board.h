#pragma once

// A DAQ board on USB HID whose stream follows a clock the caller advances: after "$F" it
// sends the records of a motion profile as input reports, each report once the time of its
// last record has come, made as they are read so that an hour of them costs no memory. It
// answers the type query; "$T" stops it. A benchmark moves the clock as fast as the program
// takes the reports, so an hour of the board's time passes in less than an hour.

#include <cstdint>
#include <memory>

#include "device/hid_backend.h"
#include "simulation/motion_profile.h"

namespace tavrix {

class PacedHidBoard final : public HidBackend {
  public:
    // The profile must outlive the board.
    PacedHidBoard(int boardType, const sim::MotionProfile& profile);
    ~PacedHidBoard() override;
    PacedHidBoard(const PacedHidBoard&) = delete;
    PacedHidBoard& operator=(const PacedHidBoard&) = delete;

    // Moves the board's clock to `seconds` from its start; a clock never goes back.
    void AdvanceTo(double seconds);
    double Now() const;
    // True when every report due by now has been read.
    bool Drained() const;
    // True once the profile has been streamed to its end.
    bool Finished() const;
    bool Streaming() const;
    std::uint64_t RecordsSent() const;

    std::vector<HidDeviceInfo> Enumerate() override;
    std::unique_ptr<HidConnection> Open(std::uint16_t vendorId, std::uint16_t productId,
                                        HidOpenFailure* failure) override;

  private:
    struct State;
    class Connection;
    std::shared_ptr<State> state_;
};

}  // namespace tavrix

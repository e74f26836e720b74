#pragma once

// A DAQ board on USB HID, played behind the HID back end where no real one can be plugged:
// it comes and goes from the device list, answers the type query in its next input report,
// and after "$F" streams the records of a motion profile as input reports, until "$T" or the
// end of the profile. Other HID devices can be plugged beside it. The reports are made as
// they are read, so an hour of them costs no memory. The tests read them as fast as the
// program takes them; a benchmark may pace them by a clock it advances instead (PaceByClock),
// so an hour of the board's time passes in less than an hour, each report once its time has
// come.

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

#include "device/hid_backend.h"
#include "simulation/motion_profile.h"
#include "simulation/record_encoding.h"
#include "simulation/record_source.h"

namespace tavrix::test {

class FakeHidBoard final : public HidBackend {
  public:
    static inline const QString kBoardPath = QStringLiteral("/dev/hidraw-fake-board");

    // With idle records (a record every 100 ms while the load is still) the stream ends at
    // the profile's end; with a silent idle, at its last step.
    explicit FakeHidBoard(int boardType = 1,
                          const sim::MotionProfile& profile = sim::MotionProfile::Squats({}),
                          sim::IdleMode idle = sim::IdleMode::Records);
    ~FakeHidBoard() override;
    FakeHidBoard(const FakeHidBoard&) = delete;
    FakeHidBoard& operator=(const FakeHidBoard&) = delete;

    void Plug();
    // Leaves the list; connections opened before fail from now on, even after a new plug.
    void Unplug();
    // Another HID device, listed beside the board.
    void PlugOther(std::uint16_t vendorId, std::uint16_t productId);
    // Opening the board fails as it does without the udev rule.
    void DenyAccess(bool denied);
    void FailWrites(bool fail);
    // Writes of this two-character command ("$" and the letter) fail; 0 for none.
    void FailCommand(char letter);
    // A board that never answers "$D".
    void AnswerTypeQuery(bool answers);
    // The open connections fail as on a read error, while the board stays listed.
    void BreakConnections();
    // Opening the board fails for this reason (another than a denied access); empty: it works.
    void FailOpens(const QString& reason);
    // An input report now, whatever the board is doing.
    void SendReport(const sim::HidReportData& data);
    // The stream sends the profile's reports up to `reports` and waits there (a stream read
    // as fast as the program takes it otherwise runs ahead of any test); ReleaseStream() lets
    // it go on.
    void HoldStreamAt(std::size_t reports);
    void ReleaseStream();

    // From now on a report of the stream is sent once the board's clock has reached the time
    // of its last record; AdvanceTo moves the clock, which starts at 0 and never goes back.
    void PaceByClock();
    void AdvanceTo(double seconds);
    double Now() const;
    // True when every report due by now has been read.
    bool Drained() const;
    // True once the profile has been streamed to its end.
    bool Finished() const;
    std::uint64_t RecordsSent() const;

    // Output reports received, report ID first, oldest first.
    std::vector<QByteArray> Written() const;
    int Opens() const;
    // How often the device list was read.
    int Enumerations() const;
    bool Streaming() const;
    // Reports of the profile sent since the last "$F"; all of them once it has ended.
    std::size_t ReportsStreamed() const;
    std::size_t ProfileReports() const;

    std::vector<HidDeviceInfo> Enumerate() override;
    std::unique_ptr<HidConnection> Open(std::uint16_t vendorId, std::uint16_t productId,
                                        HidOpenFailure* failure) override;

  private:
    struct State;
    class Connection;
    std::shared_ptr<State> state_;
};

}  // namespace tavrix::test

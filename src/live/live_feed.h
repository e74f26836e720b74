#pragma once

// This station's side of the live pages, on the user-interface thread: it hears the set's
// repetitions and the acquisition's start and stop, and hands a complete state of the station
// on for each (to the server's thread, queued). It does nothing else on the live path: one
// small copy per repetition.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "engine/acquisition_session.h"
#include "engine/insight.h"
#include "engine/model.h"
#include "live/station_state.h"

namespace tavrix {

class LiveFeed : public QObject, public InsightListener, public AcquisitionRunListener {
    Q_OBJECT

  public:
    using Sink = std::function<void(const StationState&)>;

    // test: the set-up in force (athlete, exercise, load, cut-off); it must outlive the feed.
    LiveFeed(const TestParameters& test, Sink sink, QObject* parent = nullptr);

    void SetStationName(const QString& name);
    // The velocity the set panel shows: the mean propulsive one when on.
    void SetPropulsive(bool on);
    // Sends the state as it is now (a server that just started needs it).
    void PublishNow() { Publish(StationEvent::State); }

    const StationState& Current() const { return state_; }

    // InsightListener
    void SetStarted() override;
    void RepetitionAdded(const SetRow& row, const SetTracker& set) override;
    void SetRevised(const SetTracker& set) override;
    // AcquisitionRunListener
    void AcquisitionBegan() override;
    void AcquisitionStopped() override;

  private:
    void Publish(StationEvent event);
    // The loss and the cut-off as the set stands, `row` its last repetition.
    void TakeLoss(const SetRow& row, const SetTracker& set);
    // The set-up may change between sets (the set-up dialog): the pages follow within a second.
    void FollowSetUp();
    bool TakeSetUp();

    const TestParameters& test_;
    Sink sink_;
    StationState state_;
    SetRow lastRow_;
    bool hasRow_ = false;
    QTimer setUpWatch_;
};

}  // namespace tavrix

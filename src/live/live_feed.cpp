/*
 * Keeps one StationState for this station and hands a copy of it to the sink after each change,
 * with `event` saying what changed. The insight callbacks (SetStarted, RepetitionAdded,
 * SetRevised) fill in the set's count, velocity, loss and cut-off. The acquisition callbacks set
 * `acquiring`. A one-second timer rereads the set-up from the referenced TestParameters.
 * `lastRow_` remembers the latest repetition so that switching the velocity kind can recompute the
 * shown velocity without waiting for the next repetition.
 */
#include "live/live_feed.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <chrono>

#include "insight/set_panel.h"

namespace tavrix {

namespace {

// The bytes are read as Latin-1, one character per byte, up to the first zero byte.
QString Name(const std::string& latin1) {
    return QString::fromLatin1(latin1.c_str());
}

// Wall-clock microseconds since the epoch. This is the system clock, not a steady one, because the
// time is shown on pages and sent to other computers.
qint64 WallClockUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

LiveFeed::LiveFeed(const TestParameters& test, Sink sink, QObject* parent)
    : QObject(parent), test_(test), sink_(std::move(sink)) {
    // The set-up is taken before the timer starts, so the very first state already names the team,
    // athlete, exercise and load. Nothing is published here: the sink gets its first state from
    // PublishNow or the first event.
    TakeSetUp();
    setUpWatch_.setInterval(1000);
    connect(&setUpWatch_, &QTimer::timeout, this, &LiveFeed::FollowSetUp);
    setUpWatch_.start();
}

void LiveFeed::SetStationName(const QString& name) {
    if (state_.station == name)
        return;
    state_.station = name;
    Publish(StationEvent::State);
}

void LiveFeed::SetPropulsive(bool on) {
    if (state_.propulsive == on)
        return;
    state_.propulsive = on;
    // Without a repetition yet, the velocity stays 0 and empty; only the flag changes. The colour
    // is kept, as it comes from the row, not from the velocity kind.
    if (hasRow_) {
        const double v =
            on ? lastRow_.figures.meanPropulsiveVelocity : lastRow_.figures.meanVelocity;
        state_.velocity = v;
        state_.velocityText = QLocale().toString(v, 'f', 2);
    }
    Publish(StationEvent::State);
}

bool LiveFeed::TakeSetUp() {
    const QString team = Name(test_.TeamName);
    const QString athlete = Name(test_.AthleteName);
    const QString exercise = Name(test_.ExerciseId);
    const double load = test_.LoadKg;
    // Returns false when all four fields are unchanged, so FollowSetUp publishes nothing on most
    // ticks.
    if (team == state_.team && athlete == state_.athlete && exercise == state_.exercise &&
        load == state_.loadKg)
        return false;
    state_.team = team;
    state_.athlete = athlete;
    state_.exercise = exercise;
    state_.loadKg = load;
    return true;
}

void LiveFeed::FollowSetUp() {
    if (TakeSetUp())
        Publish(StationEvent::State);
}

void LiveFeed::SetStarted() {
    // A new set starts from nothing, as the set panel does: nobody should read the last
    // set's figures as the first of this one.
    TakeSetUp();
    // hasRow_ is cleared so a SetPropulsive before the first repetition cannot bring back the last
    // set's velocity.
    hasRow_ = false;
    state_.count = 0;
    state_.velocity = 0;
    state_.velocityText.clear();
    state_.velocityColour.clear();
    state_.velocityLoss = 0;
    state_.lossText.clear();
    state_.lossColour.clear();
    state_.cutOff = false;
    state_.cutOffRepetition = 0;
    state_.lastRepetitionAtMs = 0;
    state_.repetitionEndedAtUs = 0;
    Publish(StationEvent::SetStarted);
}

void LiveFeed::SetRevised(const SetTracker& set) {
    // A repetition excluded or included by hand: the last one's loss and the cut-off may move;
    // its velocity and time stay as they were.
    if (!hasRow_ || set.Rows().empty())
        return;
    // The last row stands for the set, as in RepetitionAdded.
    TakeLoss(set.Rows().back(), set);
    Publish(StationEvent::State);
}

void LiveFeed::TakeLoss(const SetRow& row, const SetTracker& set) {
    state_.velocityLoss = row.velocityLoss;
    state_.lossText = QLocale().toString(row.velocityLoss, 'f', 1);
    state_.lossColour = SetPanel::LossColour(row.velocityLoss, test_.VelocityLossCutoffPct).name();
    state_.cutOff = row.cutOff;
    // Reset before the scan, so a cut-off undone by hand goes back to 0. Otherwise the number ends
    // as the last row flagged firstCutOff; for example, rows 1 to 5 with only row 4 flagged give
    // 4.
    state_.cutOffRepetition = 0;
    for (const SetRow& r : set.Rows()) {
        if (r.firstCutOff)
            state_.cutOffRepetition = r.number;
    }
}

void LiveFeed::RepetitionAdded(const SetRow& row, const SetTracker& set) {
    // The time is taken first, so the instant recorded is when the repetition arrived, before any
    // formatting.
    const qint64 endedAtUs = WallClockUs();
    lastRow_ = row;
    hasRow_ = true;
    const QLocale locale;
    state_.count = static_cast<int>(set.Rows().size());
    state_.velocity =
        state_.propulsive ? row.figures.meanPropulsiveVelocity : row.figures.meanVelocity;
    state_.velocityText = locale.toString(state_.velocity, 'f', 2);
    state_.velocityColour = QColor(row.colour.red, row.colour.green, row.colour.blue).name();
    TakeLoss(row, set);
    state_.repetitionEndedAtUs = endedAtUs;
    // The same instant in milliseconds, truncated; for example, 5,432,999 µs gives 5,432 ms.
    state_.lastRepetitionAtMs = endedAtUs / 1000;
    Publish(StationEvent::Repetition);
}

void LiveFeed::AcquisitionBegan() {
    // Unlike SetStarted, no figures are cleared here; only the set-up is refreshed and the
    // SetStarted event sent.
    state_.acquiring = true;
    TakeSetUp();
    Publish(StationEvent::SetStarted);
}

void LiveFeed::AcquisitionStopped() {
    state_.acquiring = false;
    Publish(StationEvent::SetStopped);
}

void LiveFeed::Publish(StationEvent event) {
    // The event is stored in the state itself, so the receiver gets it with the copy. Without a
    // sink the state is still kept and can be read through Current.
    state_.event = event;
    if (sink_)
        sink_(state_);
}

}  // namespace tavrix

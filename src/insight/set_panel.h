#pragma once

// The set panel, read by a coach from three metres: the velocity loss of the last repetition
// in large figures coloured by how close it is to the cut-off, that repetition's mean
// velocity in its band's colour, and below the count, the set's best and mean and the last
// mean power with the mass it was worked out for. At the cut-off a banner says the set should
// end.

#include <QFrame>
#include <QRectF>
#include <QString>
#include <optional>

#include "engine/insight.h"
#include "engine/load_velocity.h"

class QLabel;
class QLineEdit;

namespace tavrix {

class SetRatingEditor;

// Below the figures, after a set: the coach types and rates the set just stopped (kept in its
// set file), and asks today's profile for the load of a target velocity or zone. During a set
// the last repetition's velocity is shown in %1RM of today's profile when there is one.
class SetPanel : public QFrame {
    Q_OBJECT

  public:
    explicit SetPanel(QWidget* parent = nullptr);

    void ShowRepetition(const SetRow& row, const SetTracker& set, float cutoffPct);
    // The set afresh, from its last repetition (after a choice by hand).
    void ShowSet(const SetTracker& set, float cutoffPct);
    // The mass the powers were worked out for, shown under the power: "at 80 kg", or with the
    // part of the athlete's body that moved with the bar, "at 80 + 72.5 kg".
    static QString MassText(const RepetitionFigures& figures);
    // The caption over the velocity: its phase is timed from rest to rest.
    static QString VelocityCaption(bool propulsive);
    void Clear();
    // Which velocity of the last repetition the panel shows: its mean propulsive velocity
    // when on, else its mean velocity. The loss, best and mean stay on mean velocities.
    void SetPropulsive(bool on);

    // Today's profile of the athlete in the exercise, nothing when there is none.
    void SetProfile(std::optional<ExerciseProfile> profile);
    const std::optional<ExerciseProfile>& Profile() const { return profile_; }
    // The set just stopped has its set file at `path`: its type and rating can be entered.
    void SetStoppedSet(const QString& setFilePath);

    SetRatingEditor* Rating() const { return rating_; }
    QLineEdit* Target() const { return target_; }
    QLabel* TargetLoad() const { return targetLoad_; }
    QLabel* Zone() const { return zone_; }
    QLabel* RatingStatus() const { return ratingStatus_; }

    // Where the panel goes in the main window's client area, in twips: over the time graph's
    // place in the graph window, so the values list, the speed bar and the repetition graph
    // stay in view.
    static QRectF PanelRect(double mainInnerWidthTwips, double mainInnerHeightTwips);

    // The colour of a velocity loss: green below half the cut-off, amber up to it, red from
    // it on. Without a cut-off, 20 % stands for it.
    static QColor LossColour(double lossPct, float cutoffPct);

    QLabel* Loss() const { return loss_; }
    QLabel* Velocity() const { return velocity_; }
    QLabel* Count() const { return count_; }
    QLabel* BestAndMean() const { return bestAndMean_; }
    QLabel* Power() const { return power_; }
    QLabel* Mass() const { return mass_; }
    QLabel* Banner() const { return banner_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FitFonts();
    void ShowTarget();
    void ShowZone(double velocity);
    void SaveRating();

    QLabel* lossCaption_;
    QLabel* loss_;
    QLabel* velocityCaption_;
    QLabel* velocity_;
    QLabel* count_;
    QLabel* bestAndMean_;
    QLabel* power_;
    QLabel* mass_;
    QLabel* banner_;
    QLabel* zone_;
    QWidget* review_;
    SetRatingEditor* rating_;
    QLabel* ratingStatus_;
    QLineEdit* target_;
    QLabel* targetLoad_;
    bool propulsive_ = false;
    std::optional<ExerciseProfile> profile_;
    QString stoppedSetFile_;
};

}  // namespace tavrix

#pragma once

// The set panel, read by a coach from three metres: the velocity loss of the last repetition
// in large figures coloured by how close it is to the cut-off, that repetition's mean
// velocity in its band's colour, and below the count, the set's best and mean and the last
// mean power. At the cut-off a banner says the set should end.

#include <QFrame>
#include <QRectF>

#include "engine/insight.h"

class QLabel;

namespace tavrix {

class SetPanel : public QFrame {
    Q_OBJECT

  public:
    explicit SetPanel(QWidget* parent = nullptr);

    void ShowRepetition(const SetRow& row, const SetTracker& set, float cutoffPct);
    // The set afresh, from its last repetition (after a choice by hand).
    void ShowSet(const SetTracker& set, float cutoffPct);
    // The caption over the velocity: its phase is timed from rest to rest.
    static QString VelocityCaption(bool propulsive);
    void Clear();
    // Which velocity of the last repetition the panel shows: its mean propulsive velocity
    // when on, else its mean velocity. The loss, best and mean stay on mean velocities.
    void SetPropulsive(bool on);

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
    QLabel* Banner() const { return banner_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FitFonts();

    QLabel* lossCaption_;
    QLabel* loss_;
    QLabel* velocityCaption_;
    QLabel* velocity_;
    QLabel* count_;
    QLabel* bestAndMean_;
    QLabel* power_;
    QLabel* banner_;
    bool propulsive_ = false;
};

}  // namespace tavrix

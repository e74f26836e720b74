#pragma once

// The minimum velocity threshold of each exercise, as the coach set it, kept in the program's
// settings; an exercise never set has the default for its name.

#include <QString>

class QSettings;

namespace tavrix {

class ThresholdStore {
  public:
    explicit ThresholdStore(QSettings& settings) : settings_(settings) {}

    double For(const QString& exercise) const;
    bool IsSet(const QString& exercise) const;
    void Set(const QString& exercise, double metresPerSecond);
    // Back to the default for the exercise's name.
    void Forget(const QString& exercise);

  private:
    QString Key(const QString& exercise) const;
    QSettings& settings_;
};

}  // namespace tavrix

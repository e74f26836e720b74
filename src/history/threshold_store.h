#pragma once

// The minimum velocity threshold in force for an athlete and an exercise. Velocity at the
// one-repetition maximum is individual, so a coach can set one for an athlete and exercise,
// kept in "thresholds.ini" in the athlete's folder beside the athlete's files; otherwise the
// one set for the exercise in the program's settings; otherwise the published value for an
// exercise named exactly as a lift with one; otherwise none.

#include <QString>
#include <optional>

class QSettings;

namespace tavrix {

enum class ThresholdSource { None, Default, Exercise, Athlete };

struct Threshold {
    std::optional<double> value;  // m/s
    ThresholdSource source = ThresholdSource::None;
};

// "set for this athlete", "set for this exercise", "published default", "none".
QString ThresholdSourceText(ThresholdSource source);

class ThresholdStore {
  public:
    explicit ThresholdStore(QSettings& settings) : settings_(settings) {}

    // `athleteFolder` may be empty: then only the exercise's and the default.
    Threshold For(const QString& athleteFolder, const QString& exercise) const;

    bool IsSetForExercise(const QString& exercise) const;
    void SetForExercise(const QString& exercise, double metresPerSecond);
    void ForgetForExercise(const QString& exercise);

    bool IsSetForAthlete(const QString& athleteFolder, const QString& exercise) const;
    // False, with the reason, when the athlete's file cannot be written.
    bool SetForAthlete(const QString& athleteFolder, const QString& exercise,
                       double metresPerSecond, QString* error);
    bool ForgetForAthlete(const QString& athleteFolder, const QString& exercise, QString* error);

    static QString AthleteFile(const QString& athleteFolder);

  private:
    QSettings& settings_;
};

}  // namespace tavrix

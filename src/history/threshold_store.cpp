/*
 * Finds the minimum velocity threshold for an athlete and exercise, and stores or removes it. It
 * checks the athlete's "thresholds.ini" first, then the program's QSettings, then the published
 * default. The exercise name is percent-encoded into one key, used in both files. Athlete writes
 * are synced at once and report failure. Exercise writes go into the shared QSettings and are left
 * for it to save.
 */
#include "history/threshold_store.h"

#include <QDir>
#include <QSettings>
#include <QUrl>

#include "engine/load_velocity.h"
#include "files/setup_state.h"

namespace tavrix {

namespace {

// Exercise names may hold "/" and other characters a settings key gives a meaning to.
QString Key(const QString& exercise) {
    // For example, "Bench/Incline" becomes "MinimumVelocity/Bench%2FIncline", so the "/" does not
    // start a new settings group.
    return QStringLiteral("MinimumVelocity/") +
           QString::fromLatin1(QUrl::toPercentEncoding(exercise));
}

// A stored value is taken only when it is a velocity a lift can end at.
std::optional<double> Stored(const QSettings& settings, const QString& exercise) {
    bool ok = false;
    const double v = settings.value(Key(exercise)).toDouble(&ok);
    // A missing, non-numeric, zero, negative or 5 m/s-or-faster value counts as not set, so For
    // falls through to the next source.
    if (ok && v > 0 && v < 5)
        return v;
    return std::nullopt;
}

bool Written(QSettings& file, QString* error) {
    // Flushes to disk so that status() reports this write's outcome.
    file.sync();
    if (file.status() == QSettings::NoError)
        return true;
    if (error)
        *error =
            QStringLiteral("%1 cannot be written.").arg(QDir::toNativeSeparators(file.fileName()));
    return false;
}

}  // namespace

QString ThresholdSourceText(ThresholdSource source) {
    switch (source) {
        case ThresholdSource::Athlete:
            return QStringLiteral("set for this athlete");
        case ThresholdSource::Exercise:
            return QStringLiteral("set for this exercise");
        case ThresholdSource::Default:
            return QStringLiteral("published default");
        case ThresholdSource::None:
            break;
    }
    return QStringLiteral("none");
}

QString ThresholdStore::AthleteFile(const QString& athleteFolder) {
    return QDir(athleteFolder).filePath(QStringLiteral("thresholds.ini"));
}

Threshold ThresholdStore::For(const QString& athleteFolder, const QString& exercise) const {
    if (!athleteFolder.isEmpty()) {
        // The athlete's file is opened again on each call, so changes made through SetForAthlete
        // are seen at once.
        const QSettings athlete(AthleteFile(athleteFolder), QSettings::IniFormat);
        if (auto v = Stored(athlete, exercise))
            return {v, ThresholdSource::Athlete};
    }
    if (auto v = Stored(settings_, exercise))
        return {v, ThresholdSource::Exercise};
    if (auto v = DefaultMinimumVelocity(Latin1(exercise)))
        return {v, ThresholdSource::Default};
    return {};
}

bool ThresholdStore::IsSetForExercise(const QString& exercise) const {
    // Only checks that the key is present: a stored value that For rejects still counts as set
    // here.
    return settings_.contains(Key(exercise));
}

void ThresholdStore::SetForExercise(const QString& exercise, double metresPerSecond) {
    // Not synced here, unlike the athlete's file, so no write failure is reported.
    settings_.setValue(Key(exercise), metresPerSecond);
}

void ThresholdStore::ForgetForExercise(const QString& exercise) {
    settings_.remove(Key(exercise));
}

bool ThresholdStore::IsSetForAthlete(const QString& athleteFolder, const QString& exercise) const {
    if (athleteFolder.isEmpty())
        return false;
    const QSettings athlete(AthleteFile(athleteFolder), QSettings::IniFormat);
    return athlete.contains(Key(exercise));
}

bool ThresholdStore::SetForAthlete(const QString& athleteFolder, const QString& exercise,
                                   double metresPerSecond, QString* error) {
    QSettings athlete(AthleteFile(athleteFolder), QSettings::IniFormat);
    athlete.setValue(Key(exercise), metresPerSecond);
    return Written(athlete, error);
}

bool ThresholdStore::ForgetForAthlete(const QString& athleteFolder, const QString& exercise,
                                      QString* error) {
    QSettings athlete(AthleteFile(athleteFolder), QSettings::IniFormat);
    athlete.remove(Key(exercise));
    return Written(athlete, error);
}

}  // namespace tavrix

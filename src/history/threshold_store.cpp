#include "history/threshold_store.h"

#include <QSettings>
#include <QUrl>

#include "engine/load_velocity.h"
#include "files/setup_state.h"

namespace tavrix {

// Exercise names may hold "/" and other characters a settings key gives a meaning to.
QString ThresholdStore::Key(const QString& exercise) const {
    return QStringLiteral("MinimumVelocity/") +
           QString::fromLatin1(QUrl::toPercentEncoding(exercise));
}

double ThresholdStore::For(const QString& exercise) const {
    bool ok = false;
    const double stored = settings_.value(Key(exercise)).toDouble(&ok);
    if (ok && stored > 0)
        return stored;
    return DefaultMinimumVelocity(Latin1(exercise));
}

bool ThresholdStore::IsSet(const QString& exercise) const {
    return settings_.contains(Key(exercise));
}

void ThresholdStore::Set(const QString& exercise, double metresPerSecond) {
    settings_.setValue(Key(exercise), metresPerSecond);
}

void ThresholdStore::Forget(const QString& exercise) {
    settings_.remove(Key(exercise));
}

}  // namespace tavrix

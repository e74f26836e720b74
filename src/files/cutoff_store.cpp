/*
 * Keeps each exercise's velocity-loss cut-off in cutoff.ini in the set-up's ini folder, one
 * QSettings key per exercise. Each call opens the file afresh, so a value set is seen by the next
 * CutoffFor.
 */
#include "files/cutoff_store.h"

#include <QSettings>

#include "engine/model.h"

namespace tavrix {

namespace {

QString KeyOf(const std::string& exerciseId) {
    // QSettings would read "/" and "\" as groups: the name is kept whole as percent escapes.
    return QStringLiteral("cutoff/") +
           QString::fromLatin1(QByteArray::fromStdString(exerciseId).toPercentEncoding());
}

}  // namespace

QString CutoffStore::FilePath() const {
    return setup_.IniDir() + QStringLiteral("/cutoff.ini");
}

float CutoffStore::CutoffFor(const std::string& exerciseId) const {
    const QSettings ini(FilePath(), QSettings::IniFormat);
    bool ok = false;
    const float pct = ini.value(KeyOf(exerciseId)).toFloat(&ok);
    // A missing, non-numeric or out-of-range value falls back to the default in TestParameters.
    if (!ok || pct < 0 || pct > 100)
        return TestParameters{}.VelocityLossCutoffPct;
    return pct;
}

bool CutoffStore::SetCutoff(const std::string& exerciseId, float pct) {
    if (!(pct >= 0 && pct <= 100))
        return false;
    QSettings ini(FilePath(), QSettings::IniFormat);
    ini.setValue(KeyOf(exerciseId), static_cast<double>(pct));
    // sync writes the file before status() is read, so a failed write returns false.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

}  // namespace tavrix

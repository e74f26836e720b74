#include "files/body_share_store.h"

#include <QSettings>
#include <cmath>

#include "engine/body_share.h"

namespace tavrix {

namespace {

QString KeyOf(const QString& exerciseId) {
    // QSettings would read "/" and "\" as groups: the name is kept whole as percent escapes.
    return QStringLiteral("body_share/") +
           QString::fromLatin1(exerciseId.toLatin1().toPercentEncoding());
}

}  // namespace

QString BodyShareStore::FilePath() const {
    return setup_.IniDir() + QStringLiteral("/body_share.ini");
}

float BodyShareStore::ShareFor(const QString& exerciseId) const {
    const QSettings ini(FilePath(), QSettings::IniFormat);
    bool ok = false;
    const float pct = ini.value(KeyOf(exerciseId)).toFloat(&ok);
    if (!ok || !(pct >= 0 && pct <= 100))
        return DefaultBodySharePct(Latin1(exerciseId));
    return pct;
}

bool BodyShareStore::SetShare(const QString& exerciseId, float pct) {
    if (!(pct >= 0 && pct <= 100))
        return false;
    QSettings ini(FilePath(), QSettings::IniFormat);
    // Kept to the 0.1 % it is entered to, so the file reads "88.3", not a float's digits.
    ini.setValue(KeyOf(exerciseId), std::round(static_cast<double>(pct) * 10) / 10);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

}  // namespace tavrix

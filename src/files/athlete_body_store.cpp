/*
 * Reads and writes one athlete's body mass in athlete.ini inside the athlete's folder, through
 * QSettings in INI format. Team and athlete names are checked before any path is built. Reads go
 * through BodyMassInFile, which turns a missing file or an unreadable or out-of-range value into
 * nothing. Writes refuse masses outside the range and folders that are missing or lie outside the
 * program folder.
 */
#include "files/athlete_body_store.h"

#include <QFileInfo>
#include <QSettings>
#include <cmath>

#include "files/folder_names.h"

namespace tavrix {

namespace {

const QString kBodyMassKey = QStringLiteral("athlete/body_mass_kg");

std::optional<double> BodyMassInFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const QSettings ini(path, QSettings::IniFormat);
    bool ok = false;
    const double kg = ini.value(kBodyMassKey).toDouble(&ok);
    // The range check covers files edited by hand. The isfinite test is needed because a NaN fails
    // both comparisons and would otherwise pass.
    if (!ok || !std::isfinite(kg) || kg < kLightestBodyKg || kg > kHeaviestBodyKg)
        return std::nullopt;
    return kg;
}

}  // namespace

QString AthleteBodyStore::FilePath(const QString& team, const QString& athlete) const {
    // Empty or refused names give an empty path, which both public methods take to mean no
    // athlete.
    if (team.isEmpty() || athlete.isEmpty() || FolderNameProblem(team, FolderKind::Team) ||
        FolderNameProblem(athlete, FolderKind::Athlete))
        return {};
    return setup_.AthleteFolder(team, athlete) + QStringLiteral("/athlete.ini");
}

std::optional<double> BodyMassInFolder(const QString& athleteFolder) {
    return BodyMassInFile(athleteFolder + QStringLiteral("/athlete.ini"));
}

std::optional<double> AthleteBodyStore::BodyMassKg(const QString& team,
                                                   const QString& athlete) const {
    const QString path = FilePath(team, athlete);
    if (path.isEmpty())
        return std::nullopt;
    return BodyMassInFile(path);
}

std::optional<QString> AthleteBodyStore::SetBodyMassKg(const QString& team, const QString& athlete,
                                                       std::optional<double> kg) {
    const QString path = FilePath(team, athlete);
    if (path.isEmpty())
        return QStringLiteral("No athlete to keep a body mass for.");
    // Written as a negated range test so that a NaN is refused too.
    if (kg && !(*kg >= kLightestBodyKg && *kg <= kHeaviestBodyKg))
        return QStringLiteral("%1 kg is not a body mass.").arg(*kg);
    const QString folder = setup_.AthleteFolder(team, athlete);
    // LiesInside resolves links, so an athlete folder that links outside the program folder is
    // refused.
    if (!QFileInfo(folder).isDir() || !LiesInside(setup_.programFolder, folder))
        return QStringLiteral("The body mass of %1 was not kept: the folder %2 is missing.")
            .arg(athlete, folder);
    // Forgetting a mass that was never kept succeeds without creating an empty athlete.ini.
    if (!kg && !QFileInfo::exists(path))
        return std::nullopt;  // nothing known, nothing to forget
    QSettings ini(path, QSettings::IniFormat);
    if (kg)
        ini.setValue(kBodyMassKey, *kg);
    else
        ini.remove(kBodyMassKey);
    // sync writes the file now, so status() reports whether the write worked.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return QStringLiteral("The body mass of %1 could not be written to %2.").arg(athlete, path);
    return std::nullopt;
}

}  // namespace tavrix

/*
 * Reads and writes the LastSetup record through the QSettings reference given at construction,
 * under four keys of section "funz". Positions are stored as decimal text and read back through
 * StoredWholeNumber, so a stored text that is not a number reads as 0 rather than failing.
 */
#include "files/last_setup_store.h"

#include "files/numeric_entry.h"

namespace tavrix {

namespace {
const QString kUserName = QStringLiteral("funz/user_name");
const QString kUserPos = QStringLiteral("funz/user_pos");
const QString kTeam = QStringLiteral("funz/team");
const QString kTeamPos = QStringLiteral("funz/team_pos");
}  // namespace

LastSetup LastSetupStore::Read() const {
    LastSetup last;
    last.athlete = settings_.value(kUserName, QString()).toString();
    // A missing key falls back to "0", which StoredWholeNumber turns into position 0.
    last.athletePos = StoredWholeNumber(settings_.value(kUserPos, QStringLiteral("0")).toString());
    last.team = settings_.value(kTeam, QString()).toString();
    last.teamPos = StoredWholeNumber(settings_.value(kTeamPos, QStringLiteral("0")).toString());
    return last;
}

std::optional<QString> LastSetupStore::Write(const LastSetup& last) {
    settings_.setValue(kUserName, last.athlete);
    settings_.setValue(kUserPos, QString::number(last.athletePos));
    settings_.setValue(kTeam, last.team);
    settings_.setValue(kTeamPos, QString::number(last.teamPos));
    // Flushes now so status() reports whether this write reached the store, rather than leaving an
    // error to surface later.
    settings_.sync();
    switch (settings_.status()) {
        case QSettings::NoError:
            return std::nullopt;
        case QSettings::AccessError:
            return QStringLiteral("The settings could not be written to %1: access denied.")
                .arg(settings_.fileName());
        case QSettings::FormatError:
            return QStringLiteral("The settings file %1 is not in a readable format.")
                .arg(settings_.fileName());
    }
    // Reached only for a status outside the three cases above, which is taken as success.
    return std::nullopt;
}

}  // namespace tavrix

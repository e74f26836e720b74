/*
 * Derives every set-up store path from programFolder and converts texts between Qt strings and the
 * byte forms the engine takes. For team T and athlete A, the configuration file is
 * programFolder/T/A/A.cfg and the lists file is programFolder/ini/mazo.ini.
 */
#include "files/setup_state.h"

#include <QDir>
#include <QFile>

namespace tavrix {

QString SetupState::IniDir() const {
    return QDir::cleanPath(programFolder + QStringLiteral("/ini"));
}

QString SetupState::IniFilePath() const {
    return IniDir() + QStringLiteral("/mazo.ini");
}

QString SetupState::TeamFolder(const QString& team) const {
    // cleanPath folds doubled separators and resolves "." and "..", so a team name holding ".."
    // yields a path above programFolder; SetupStores checks where a folder lies before making it.
    return QDir::cleanPath(programFolder + QLatin1Char('/') + team);
}

QString SetupState::AthleteFolder(const QString& team, const QString& athlete) const {
    return QDir::cleanPath(TeamFolder(team) + QLatin1Char('/') + athlete);
}

QString SetupState::ConfigFilePath(const QString& team, const QString& athlete) const {
    return AthleteFolder(team, athlete) + QLatin1Char('/') + athlete + QStringLiteral(".cfg");
}

std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString PathFromBytes(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

std::string Latin1(const QString& text) {
    return text.toLatin1().toStdString();
}

QString FromLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tavrix

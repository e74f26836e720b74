#pragma once

// What the set-up stores keep between openings of the set-up dialog, and where they live
// under the program folder: ini/mazo.ini, then team/athlete/athlete.cfg.

#include <QString>
#include <string>

#include "engine/setup_files.h"

namespace tavrix {

struct SetupState {
    explicit SetupState(QString folder) : programFolder(std::move(folder)) {}

    QString programFolder;    // the per-user data folder every store lives under
    QString AthleteDir;       // the current athlete's folder, without a trailing separator
    ListPositions ListPos{};  // selected position of each list (-1: nothing selected)

    // The notes of the last confirmed set-up, shown again when the dialog reopens during the
    // run. No store has a field for them; they start empty, so a set's file carries only
    // notes somebody wrote.
    QString Notes;

    QString IniDir() const;
    QString IniFilePath() const;
    QString TeamFolder(const QString& team) const;
    QString AthleteFolder(const QString& team, const QString& athlete) const;
    QString ConfigFilePath(const QString& team, const QString& athlete) const;
};

// The engine takes paths as the file system's bytes and file texts as Latin-1.
std::string PathBytes(const QString& path);
QString PathFromBytes(const std::string& bytes);
std::string Latin1(const QString& text);
QString FromLatin1(const std::string& text);

}  // namespace tavrix

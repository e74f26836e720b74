/*
 * Turns the dialog's store operations into calls to the engine's file functions, converting Qt
 * paths to the file system's bytes and the engine's error texts back to QString. Every path comes
 * from the shared SetupState, and ReadConfig writes the positions it reads straight into that
 * state's ListPos, so SetupState is what carries data between the dialog and these calls. Each
 * failure goes through Report as an exclamation message before false comes back.
 */
#include "files/setup_stores.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "files/folder_names.h"

namespace tavrix {

namespace {

QString Describe(const std::string& error) {
    return PathFromBytes(error);
}

}  // namespace

void SetupStores::Report(const QString& text) {
    prompts_.Message(text, MessageIcon::Exclamation);
}

bool SetupStores::ReadLists(SetupLists& lists) {
    const QString path = state_.IniFilePath();
    // A missing lists file is not a fault: the lists keep what they already held, as on a first
    // run.
    if (!QFileInfo::exists(path))
        return true;
    std::string error;
    if (ReadListsFile(PathBytes(path), lists, &error))
        return true;
    Report(Describe(error));
    return false;
}

ConfigRead SetupStores::ReadConfig(const QString& team, const QString& athlete) {
    // Filled by the engine with the folder written in the file, then dropped.
    std::string storedFolder;
    std::string error;
    const ConfigRead result = ReadConfigFile(PathBytes(state_.ConfigFilePath(team, athlete)),
                                             state_.ListPos, storedFolder, &error);
    switch (result) {
        case ConfigRead::Ok:
            break;
        case ConfigRead::NotCompatible:
            // An unmatched signature gets the plain message, without the exclamation icon that
            // Report adds.
            prompts_.Message(QString::fromLatin1(kConfigNotCompatible));
            break;
        case ConfigRead::Failed:
            Report(Describe(error));
            break;
    }
    return result;
}

bool SetupStores::Save(const SetupLists& lists, const QString& athlete, const QString& filename) {
    if (!QDir().mkpath(state_.IniDir())) {
        Report(QStringLiteral("Cannot create the folder %1.").arg(state_.IniDir()));
        return false;
    }
    std::string error;
    // The lists file goes first, so a failed configuration write still leaves the new lists on
    // disk.
    if (!SaveListsFile(PathBytes(state_.IniFilePath()), lists, &error)) {
        Report(Describe(error));
        return false;
    }
    QString target = filename;
    if (target.isEmpty()) {
        if (athlete.isEmpty())
            return true;
        // Built from AthleteDir rather than ConfigFilePath, so the file lands in the folder in
        // force, which is also the folder written into it.
        target = state_.AthleteDir + QLatin1Char('/') + athlete + QStringLiteral(".cfg");
    }
    if (!SaveConfigFile(PathBytes(target), state_.ListPos, PathBytes(state_.AthleteDir), &error)) {
        Report(Describe(error));
        return false;
    }
    return true;
}

bool SetupStores::MakeAthleteFolders(const QString& team, const QString& athlete) {
    if (!QDir().mkpath(state_.programFolder)) {
        Report(QStringLiteral("Cannot create the folder %1.").arg(state_.programFolder));
        return false;
    }
    // create_directory makes one level only, so the team folder must exist before the athlete's;
    // && stops at the first refusal.
    return MakeFolderInside(state_.TeamFolder(team)) &&
           MakeFolderInside(state_.AthleteFolder(team, athlete));
}

bool SetupStores::MakeFolderInside(const QString& path) {
    if (!LiesInside(state_.programFolder, path)) {
        Report(QStringLiteral("The folder %1 lies outside the program folder %2: nothing was "
                              "stored there.")
                   .arg(path, state_.programFolder));
        return false;
    }
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    std::error_code ec;
    std::filesystem::create_directory(std::filesystem::path(PathBytes(path)), ec);
    if (ec) {
        Report(QStringLiteral("Cannot create the folder %1: %2")
                   .arg(path, QString::fromLocal8Bit(ec.message())));
        return false;
    }
    return true;
}

}  // namespace tavrix

#pragma once

// Team and athlete names become folder names under the program folder (and an athlete's name
// also the name of its configuration file), so a name that could reach outside that folder,
// that the file system refuses, or that the program's 8-bit files cannot hold is refused
// before anything is created.

#include <QString>
#include <optional>

namespace tavrix {

enum class FolderKind { Team, Athlete };

// Why `name` cannot be used, as a message for the user; nothing when it can. The empty name
// is allowed here: it names no folder of its own.
std::optional<QString> FolderNameProblem(const QString& name, FolderKind kind);

// True when `path` lies inside `folder` once links that exist are followed. Parts of `path`
// that do not exist yet are taken as written.
bool LiesInside(const QString& folder, const QString& path);

}  // namespace tavrix

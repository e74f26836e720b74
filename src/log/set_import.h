#pragma once

// Athlete folders read into sets for the log: every repetitions file with the figures of the
// "_set" file beside it. A file is never changed, and one that cannot be taken is named with
// the reason.

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "engine/history.h"
#include "log/log_store.h"
#include "log/logged_set.h"

namespace tavrix {

struct ImportedFolders {
    std::vector<LoggedSet> sets;
    // The body mass kept in an athlete's folder (athlete.ini), for each athlete of its sets.
    std::vector<AthleteBodyMass> bodyMasses;
    std::vector<SkippedFile> skipped;
};

// Each folder is an athlete's folder, a team's folder or the program folder: the folders
// holding repetitions files are found down to three levels, and the team of an athlete is
// the name of the folder above the athlete's. `station` names where the import ran.
ImportedFolders ReadFoldersForLog(const QStringList& folders, const std::string& station);

// The training figures of a "_set" file, taken into the set's repetitions by their numbers,
// columns by header name; the set line's notes become the set's notes. Columns it does not
// know are passed over; a file that is not one leaves the set as it was.
void TakeSetFile(const std::string& path, LoggedSet* set);

}  // namespace tavrix

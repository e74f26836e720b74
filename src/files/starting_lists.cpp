#include "files/starting_lists.h"

#include <QDir>
#include <QFileInfo>

namespace tavrix {

SetupLists StartingLists() {
    SetupLists lists;
    lists[2] = {"20", "40", "60", "80", "100"};  // load, kg
    // Exercises: the common lifts, and those whose power counts the athlete's body by
    // default (DefaultBodySharePct), so a coach finds them without typing.
    lists[3] = {"Squat", "Bench press", "Deadlift", "Overhead press", "Jump squat", "Lunge"};
    lists[4] = {"1000", "1200", "1500", "2000"};  // maximum speed, mm/s
    lists[5] = {"110", "115", "120"};             // upper limit, %
    // The band a first set is judged by runs from 30 % to 110 % of 1000 mm/s: a strength lift's
    // mean speed, 0.3 to 1 m/s, falls inside it until the coach sets the athlete's own.
    lists[6] = {"30", "50", "70", "90", "95"};  // lower limit, %
    lists[7] = {"100", "150", "200", "300"};    // minimum shift, mm
    return lists;
}

bool WriteStartingListsIfMissing(const SetupState& state, QString* error) {
    if (QFileInfo::exists(state.IniFilePath()))
        return true;
    if (!QDir().mkpath(state.IniDir())) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1.").arg(state.IniDir());
        return false;
    }
    std::string reason;
    if (!SaveListsFile(PathBytes(state.IniFilePath()), StartingLists(), &reason)) {
        if (error)
            *error = PathFromBytes(reason);
        return false;
    }
    return true;
}

}  // namespace tavrix

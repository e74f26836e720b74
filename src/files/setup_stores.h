#pragma once

// The set-up dialog's files: reading the lists file, reading and writing an athlete's
// configuration file and making the team and athlete folders. Every failure is shown to the
// user with its reason; nothing here throws.

#include <QString>

#include "engine/setup_files.h"
#include "files/setup_state.h"
#include "interfaces/prompts.h"

namespace tavrix {

class SetupStores {
  public:
    SetupStores(SetupState& state, Prompts& prompts) : state_(state), prompts_(prompts) {}

    // Appends the lists file's entries to `lists` when the file exists. A malformed or
    // unreadable file is reported; the entries read before the fault stay.
    bool ReadLists(SetupLists& lists);

    // ReadAthleteConfig: the positions from the athlete's configuration file. The athlete's
    // folder is left alone: OK builds it from the team and athlete names, so browsing never
    // moves where a running set is filed. The folder written in the file is never used: it may
    // be relative, another system's path or outside the program folder. Another
    // signature is reported as "File not compatible!" and changes nothing; a fault further on
    // is reported and keeps the positions read before it.
    ConfigRead ReadConfig(const QString& team, const QString& athlete);

    // SaveAthleteConfig: the lists file anew, then the configuration file at `filename`, or
    // in AthleteDir under the athlete's name when `filename` is empty (none when the athlete
    // is empty too). Stops at the first failure, which is reported.
    bool Save(const SetupLists& lists, const QString& athlete, const QString& filename = {});

    // Makes the team folder and the athlete's folder inside it when missing. Refuses, with a
    // message, a folder that would lie outside the program folder or cannot be made.
    bool MakeAthleteFolders(const QString& team, const QString& athlete);

  private:
    bool MakeFolderInside(const QString& path);
    void Report(const QString& text);

    SetupState& state_;
    Prompts& prompts_;
};

}  // namespace tavrix

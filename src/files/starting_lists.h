#pragma once

// The set-up lists a new program folder starts with, so that a first set-up can be confirmed
// as it comes: loads, the common exercises, maximum speeds, limits and minimum shifts a coach
// would pick. Each numeric list is in ascending order and starts with its usual choice, as the
// dialog selects the first entry of every list when no athlete's positions are known.

#include <QString>

#include "engine/setup_files.h"
#include "files/setup_state.h"

namespace tavrix {

SetupLists StartingLists();

// Writes the starting lists when the folder has no lists file yet; a lists file that exists,
// even an empty one, is left as it is. False, with the reason, when it could not be written.
bool WriteStartingListsIfMissing(const SetupState& state, QString* error);

}  // namespace tavrix

#pragma once

// tavrix-log serve: the team board of a club's log, served by a process next to the database
// with no board attached. It hears every station through the club's server and serves the
// same read-only pages as a station does, "/" being the team board here.

#include <QString>

namespace tavrix {

struct BoardServeOptions {
    QString logUri;
    QString endpoint;  // [ADDRESS:]PORT
    bool newKey = false;
};

// Runs until the process is stopped; the exit code otherwise (bad options, nothing to listen
// on, a log that is not a club's).
int ServeTeamBoard(const BoardServeOptions& options);

}  // namespace tavrix

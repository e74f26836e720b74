#pragma once

// The command line of the simulated board.

#include <optional>
#include <string>

#include <QStringList>

#include "simulation/motion_profile.h"
#include "simulation/simulated_board.h"

struct BoardOptions {
    tavrix::sim::SquatSet squats;
    std::string profileFile;  // empty: play squats
    tavrix::sim::BoardSettings board;
    std::optional<double> dropAfter;  // s from start until the board disappears
    std::string link;                 // symlink to place at the terminal, empty for none
    std::string captureFile;          // write the stream here instead of serving a terminal
    bool hidCapture = false;          // as HID reports rather than serial records
};

enum class ParseOutcome { Run, Help, Error };

// arguments include the program name. On Help, message is the help text (or the version) to
// print; on Error, one line saying what is wrong.
ParseOutcome ParseBoardOptions(const QStringList& arguments, BoardOptions& options,
                               std::string& message);

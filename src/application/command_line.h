#pragma once

// The program's command line, read twice. Before any window exists --help, --version and a
// mistyped option are answered, so they work on a machine without a display; the options of
// the windowing system itself (-platform, -style, ...) are let through there. Once the
// application has taken those out, the rest is read into the program's options.

#include <QString>
#include <QStringList>
#include <optional>

#include "application/application.h"

namespace tavrix {

struct CommandLineOutcome {
    bool run = true;  // false: print `text` and end with `exitCode`
    int exitCode = 0;
    QString text;  // for standard output when exitCode is 0, standard error otherwise
    // A folder for one set recorded with nobody at the screen (see UnattendedSet); empty for
    // a normal run. The folder is also the program folder unless --data-dir names another.
    QString unattendedSet;
};

// The answer to --help, --version or a mistake, from the arguments as the program got them;
// nothing when the program is to start. The application's name, organisation and version must
// be set, as the help names the per-user folders from them.
std::optional<CommandLineOutcome> AnswerBeforeWindows(const QStringList& arguments);

// Reads `arguments` (the program's name first) into `options`.
CommandLineOutcome ParseCommandLine(const QStringList& arguments, ProgramOptions& options);

}  // namespace tavrix

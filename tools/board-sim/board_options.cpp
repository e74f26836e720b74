/*
 * Turns the simulator's command line into BoardOptions, leaving each field at its existing value
 * unless its option is given. Checked holds the parser and the message string, so each range check
 * can stop the chain at the first bad option with one line of text. Help and version both come
 * back as Help with their text in message, and any problem as Error. Run is returned only after
 * every option passed. Squat options are refused with --profile, and the two capture options
 * exclude each other.
 */
#include "board_options.h"

#include <cmath>

#include <QCommandLineParser>

#include "tavrix/version.h"

namespace {

// Holds references to the parser and to the caller's message, which each failing check overwrites.
struct Checked {
    QCommandLineParser& parser;
    std::string& message;

    // Reads a number option when given; false (with the message set) when it is not a
    // number or below its minimum.
    bool Number(const QString& name, double minimum, bool strictlyAbove, double& value) {
        if (!parser.isSet(name))
            return true;
        bool ok = false;
        const QString text = parser.value(name);
        const double v = text.toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < minimum || (strictlyAbove && v == minimum)) {
            message = "--" + name.toStdString() + ": \"" + text.toStdString() +
                      "\" is not a number " + (strictlyAbove ? "above " : "of at least ") +
                      QString::number(minimum).toStdString();
            return false;
        }
        value = v;
        return true;
    }

    // The same for whole numbers, with both bounds inclusive. toLongLong refuses "1.5", and --type
    // 256 fails as "not a whole number from 0 to 255".
    bool Whole(const QString& name, long long minimum, long long maximum, long long& value) {
        if (!parser.isSet(name))
            return true;
        bool ok = false;
        const QString text = parser.value(name);
        const long long v = text.toLongLong(&ok);
        if (!ok || v < minimum || v > maximum) {
            message = "--" + name.toStdString() + ": \"" + text.toStdString() +
                      "\" is not a whole number from " + std::to_string(minimum) + " to " +
                      std::to_string(maximum);
            return false;
        }
        value = v;
        return true;
    }
};

}  // namespace

ParseOutcome ParseBoardOptions(const QStringList& arguments, BoardOptions& options,
                               std::string& message) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Plays the data-acquisition board on a pseudo-terminal: prints the terminal's path,\n"
        "answers the board's serial commands and streams the records of a motion profile\n"
        "(squat-like repetitions, or a CSV file of time_s,position_mm lines).");
    // No option has a default here; each is read only when isSet, so unset ones keep the values
    // already in options.
    parser.addOptions({
        {"type", "Board type reported by \"$D\" (default 1).", "N"},
        {"reps", "Repetitions (default 5).", "N"},
        {"depth", "Depth of each repetition in mm (default 500).", "MM"},
        {"conc-speed", "Mean upward speed in mm/s (default 500).", "MM_S"},
        {"ecc-speed", "Mean downward speed in mm/s (default 400).", "MM_S"},
        {"pause",
         "Pause at the top and at the bottom in s, the same at both (default 1 at the top and 0.5 "
         "at the bottom); --pause-top and --pause-bottom set them apart.",
         "S"},
        {"pause-top", "Pause at the top in s (default 1).", "S"},
        {"pause-bottom", "Pause at the bottom in s (default 0.5).", "S"},
        {"noise", "Position noise amplitude in mm (default 0).", "MM"},
        {"fatigue", "Each lift this many per cent slower than the one before (default 0).", "PCT"},
        {"seed", "Seed of the noise (default 1).", "N"},
        {"profile", "Play this CSV file of time_s,position_mm lines instead.", "FILE"},
        {"fast", "Stream as fast as the reader takes, not in real time."},
        {"idle", "While the load is still: \"records\" (default) or \"silent\".", "MODE"},
        {"no-answer", "Play a switched-off board: hear everything, answer nothing."},
        {"drop-after", "Disappear after this many seconds.", "SECONDS"},
        {"link", "Place a symlink to the terminal here (removed at exit).", "PATH"},
        {"capture", "Write the profile's serial stream to FILE and exit, no terminal.", "FILE"},
        {"hid-capture", "Write the profile's HID reports to FILE and exit, no terminal.", "FILE"},
        {{"h", "help"}, "Show this help."},
        {{"v", "version"}, "Show the version."},
    });

    // parse does not exit by itself, so errors, help and version all go back to the caller as an
    // outcome.
    if (!parser.parse(arguments)) {
        message = parser.errorText().toStdString();
        return ParseOutcome::Error;
    }
    if (parser.isSet("help")) {
        message = parser.helpText().toStdString();
        return ParseOutcome::Help;
    }
    // The version is returned as Help too, since both print message and end with status 0.
    if (parser.isSet("version")) {
        message = std::string("tavrix-board-sim ") + tavrix::kVersionText + "\n";
        return ParseOutcome::Help;
    }
    if (!parser.positionalArguments().isEmpty()) {
        message =
            "unexpected argument \"" + parser.positionalArguments().first().toStdString() + "\"";
        return ParseOutcome::Error;
    }

    Checked check{parser, message};
    auto& squats = options.squats;
    auto& board = options.board;
    // The checks write into wider local types first, so a value is range-checked before it is
    // narrowed into options.
    long long type = board.boardType;
    long long reps = squats.reps;
    long long seed = squats.seed;
    double pause = 0;
    double pauseTop = squats.pauseTopS;
    double pauseBottom = squats.pauseBottomS;
    double dropAfter = 0;
    // The || chain stops at the first failing check, leaving message about that option.
    if (!check.Whole("type", 0, 255, type) || !check.Whole("reps", 1, 1000, reps) ||
        !check.Number("depth", 0, true, squats.depthMm) ||
        !check.Number("conc-speed", 0, true, squats.concentricSpeed) ||
        !check.Number("ecc-speed", 0, true, squats.eccentricSpeed) ||
        !check.Number("pause", 0, false, pause) || !check.Number("pause-top", 0, false, pauseTop) ||
        !check.Number("pause-bottom", 0, false, pauseBottom) ||
        !check.Number("noise", 0, false, squats.noiseMm) ||
        !check.Number("fatigue", 0, false, squats.fatiguePct) ||
        !check.Whole("seed", 0, 4294967295LL, seed) ||
        !check.Number("drop-after", 0, true, dropAfter)) {
        return ParseOutcome::Error;
    }
    // Number has only a lower bound, so the upper end of 0 ≤ fatigue < 100 is checked here.
    if (squats.fatiguePct >= 100) {
        message = "--fatigue: \"" + parser.value("fatigue").toStdString() +
                  "\" is not a number below 100";
        return ParseOutcome::Error;
    }
    board.boardType = static_cast<int>(type);
    squats.reps = static_cast<int>(reps);
    squats.seed = static_cast<std::uint32_t>(seed);
    // --pause sets both ends first, so "--pause 2 --pause-top 3" gives 3 at the top and 2 at the
    // bottom.
    if (parser.isSet("pause"))
        squats.pauseTopS = squats.pauseBottomS = pause;
    // The pause of one end, given on its own, holds over --pause for that end.
    if (parser.isSet("pause-top"))
        squats.pauseTopS = pauseTop;
    if (parser.isSet("pause-bottom"))
        squats.pauseBottomS = pauseBottom;
    // dropAfter stays empty unless given, and empty means the board never disappears.
    if (parser.isSet("drop-after"))
        options.dropAfter = dropAfter;

    // A profile file replaces the squat set, so its shaping options are refused rather than
    // ignored. --type and --idle still apply.
    if (parser.isSet("profile")) {
        for (const char* squatOption : {"reps", "depth", "conc-speed", "ecc-speed", "pause",
                                        "pause-top", "pause-bottom", "noise", "fatigue", "seed"}) {
            if (parser.isSet(squatOption)) {
                message = std::string("--") + squatOption + " cannot be combined with --profile";
                return ParseOutcome::Error;
            }
        }
        options.profileFile = parser.value("profile").toStdString();
    }

    if (parser.isSet("idle")) {
        const QString mode = parser.value("idle");
        if (mode == "records") {
            board.idle = tavrix::sim::IdleMode::Records;
        } else if (mode == "silent") {
            board.idle = tavrix::sim::IdleMode::Silent;
        } else {
            message = "--idle: \"" + mode.toStdString() + "\" is neither records nor silent";
            return ParseOutcome::Error;
        }
    }
    board.realTime = !parser.isSet("fast");
    board.answers = !parser.isSet("no-answer");
    if (parser.isSet("link"))
        options.link = parser.value("link").toStdString();
    if (parser.isSet("capture") && parser.isSet("hid-capture")) {
        message = "--capture and --hid-capture exclude each other";
        return ParseOutcome::Error;
    }
    if (parser.isSet("capture"))
        options.captureFile = parser.value("capture").toStdString();
    // Both captures share captureFile; only hidCapture tells them apart.
    if (parser.isSet("hid-capture")) {
        options.captureFile = parser.value("hid-capture").toStdString();
        options.hidCapture = true;
    }
    return ParseOutcome::Run;
}

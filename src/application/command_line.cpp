/*
 * Reads the command line in two passes over one shared option set. AnswerBeforeWindows runs on the
 * raw arguments before any window system exists: it answers help, version and mistakes, and lets
 * the window system's own options through. ParseCommandLine runs on what the full application
 * leaves, fills ProgramOptions and says whether to run. Both build a fresh parser through Options
 * and ask HelpOrVersion first, and every mistake ends with exit code 1 and a pointer to the help.
 */
#include "application/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>

namespace tavrix {

namespace {

// Options the windowing system takes itself when the application starts.
const QStringList kWindowSystemOptions = {
    QStringLiteral("platform"),
    QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),
    QStringLiteral("reverse"),
    QStringLiteral("session"),
    QStringLiteral("display"),
    QStringLiteral("geometry"),
    QStringLiteral("style"),
    QStringLiteral("stylesheet"),
    QStringLiteral("widgetcount"),
    QStringLiteral("nograb"),
    QStringLiteral("dograb"),
    QStringLiteral("sync"),
    QStringLiteral("title"),
    QStringLiteral("name"),
    QStringLiteral("visual"),
    QStringLiteral("ncols"),
    QStringLiteral("cmap"),
    QStringLiteral("graphicssystem"),
    QStringLiteral("qmljsdebugger"),
};

// The settings path comes from the organisation and application names, so those must be set before
// this runs.
QString Epilogue() {
    const QString settings =
        QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName())
            .fileName();
    return QStringLiteral(
               "\nFiles:\n"
               "  Set-ups, teams, athletes and their measurements are kept in\n"
               "  %1\n"
               "  (another folder: $TAVRIX_DATA_DIR or --data-dir DIR); the settings, such as\n"
               "  the serial port and the calculator command, in\n"
               "  %2\n"
               "\nTrying it without a board:\n"
               "  tavrix-board-sim --reps 20 --link /tmp/tavrix-board &\n"
               "  tavrix --port /tmp/tavrix-board\n"
               "  The simulated board plays squats on a pseudo-terminal; press ACQUISITION to\n"
               "  stream. From the source tree, scripts/run does both.\n")
        .arg(DefaultProgramFolder(), settings);
}

QString Mistake(const QString& error) {
    return error + QStringLiteral("\nSee \"tavrix --help\" for the options.\n");
}

// Each option is built as a member before the constructor body runs, so the constructor can
// register them all at once; the same members are later used to read the values.
struct Options {
    QCommandLineOption dataDir{QStringLiteral("data-dir"),
                               QStringLiteral("Program folder: set-ups, teams, athletes and "
                                              "their files (default $TAVRIX_DATA_DIR or "
                                              "~/.local/share/Tavrix)."),
                               QStringLiteral("DIR")};
    QCommandLineOption port{
        QStringLiteral("port"),
        QStringLiteral("Serial port of the board for this run, e.g. ttyUSB0 or a path."),
        QStringLiteral("NAME")};
    QCommandLineOption noSplash{
        QStringLiteral("no-splash"),
        QStringLiteral("Start without the splash window, with the last confirmed set-up.")};
    QCommandLineOption unattended{
        QStringLiteral("unattended-set"),
        QStringLiteral("Record one set with nobody at the screen: confirm the set-up as "
                       "offered, record a few repetitions, save a picture of the window and "
                       "the set's files in DIR, print the values list and quit."),
        QStringLiteral("DIR")};
    QCommandLineOption liveView{
        QStringLiteral("live-view"),
        QStringLiteral("Serve the live pages for this run on PORT, on this computer only, or "
                       "on ADDRESS:PORT (0.0.0.0:PORT for every network, with an access key)."),
        QStringLiteral("[ADDRESS:]PORT")};

    QCommandLineOption log{
        QStringLiteral("log"),
        QStringLiteral("Training log for this run: sqlite:PATH or a PostgreSQL URI such as "
                       "postgresql://tavrix@clubhost/tavrix (no password: libpq reads "
                       "~/.pgpass). Default: the one under Settings, \"Training log...\"."),
        QStringLiteral("URI")};
    QCommandLineOption station{
        QStringLiteral("station"),
        QStringLiteral("Name of this station in the training log (default: the computer's "
                       "name)."),
        QStringLiteral("NAME")};

    explicit Options(QCommandLineParser& parser) {
        parser.setApplicationDescription(
            QStringLiteral("Velocity-based strength training with the DAQ board."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOptions({dataDir, port, noSplash, unattended, liveView, log, station});
    }
};

// Help is checked before version, so giving both prints the help; either answer carries exit code
// 0.
std::optional<CommandLineOutcome> HelpOrVersion(const QCommandLineParser& parser) {
    // The windowing system's own options are not known before it starts: --help-all gives
    // the program's.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        return CommandLineOutcome{false, 0, parser.helpText() + Epilogue(), {}};
    if (parser.isSet(QStringLiteral("version")))
        return CommandLineOutcome{false,
                                  0,
                                  QCoreApplication::applicationName() + QLatin1Char(' ') +
                                      QCoreApplication::applicationVersion() + QLatin1Char('\n'),
                                  {}};
    return std::nullopt;
}

}  // namespace

std::optional<CommandLineOutcome> AnswerBeforeWindows(const QStringList& arguments) {
    QCommandLineParser parser;
    // "-platform xcb" is one option here, as the windowing system reads it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const Options o(parser);
    // Help and version are asked even when parsing failed, so --help is answered next to an
    // unknown or malformed option.
    const bool parsed = parser.parse(arguments);
    if (auto answer = HelpOrVersion(parser))
        return answer;
    if (parsed)
        return std::nullopt;
    QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())  // a value missing after one of ours
        return CommandLineOutcome{false, 1, Mistake(parser.errorText()), {}};
    // For example "-platform xcb -foo" leaves only foo, reported as one unknown option, while
    // "-platform xcb" alone empties the list and the program goes on to start.
    unknown.removeIf([](const QString& name) { return kWindowSystemOptions.contains(name); });
    if (unknown.size() == 1)
        return CommandLineOutcome{
            false, 1, Mistake(QStringLiteral("Unknown option '%1'.").arg(unknown[0])), {}};
    if (unknown.size() > 1)
        return CommandLineOutcome{
            // Several unknown names are reported together in one message, separated by commas.
            false, 1, Mistake(QStringLiteral("Unknown options: %1.").arg(unknown.join(", "))), {}};
    // The windowing system's own options: the second reading, once they are taken out, decides.
    return std::nullopt;
}

// Uses the default dash handling, since the window system's options have been taken out by now;
// any unknown option left over fails here.
CommandLineOutcome ParseCommandLine(const QStringList& arguments, ProgramOptions& options) {
    QCommandLineParser parser;
    const Options o(parser);
    if (!parser.parse(arguments))
        return {false, 1, Mistake(parser.errorText()), {}};
    if (auto answer = HelpOrVersion(parser))
        return *answer;

    // Values are taken as given; an option that is absent yields an empty string.
    options.dataDir = parser.value(o.dataDir);
    options.port = parser.value(o.port);
    options.splash = !parser.isSet(o.noSplash);
    if (parser.isSet(o.liveView)) {
        // A value that ParseLiveEndpoint cannot read stops the run with exit code 1 instead of
        // starting without the live view.
        options.liveView = ParseLiveEndpoint(parser.value(o.liveView));
        if (!options.liveView)
            return {false,
                    1,
                    Mistake(QStringLiteral("--live-view takes [ADDRESS:]PORT, not '%1'.")
                                .arg(parser.value(o.liveView))),
                    {}};
    }
    options.logUri = parser.value(o.log);
    options.station = parser.value(o.station);
    // The outcome starts with run set to true and exit code 0, so reaching the end means the
    // program starts.
    CommandLineOutcome outcome;
    outcome.unattendedSet = parser.value(o.unattended);
    // An unattended set never shows the splash, and without --data-dir its folder doubles as the
    // program folder, so "--unattended-set /tmp/s" keeps set-ups and measurements in /tmp/s.
    if (!outcome.unattendedSet.isEmpty()) {
        options.splash = false;
        if (options.dataDir.isEmpty())
            options.dataDir = outcome.unattendedSet;
    }
    return outcome;
}

}  // namespace tavrix

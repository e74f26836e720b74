// tavrix-log: the training log from the command line. Imports athlete folders, lists sets,
// sends the station's outbox and serves a club's team board.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>
#include <QSysInfo>

#include <cstdio>
#include <string>

#include "engine/history.h"
#include "engine/text_format.h"
#include "live/live_endpoint.h"
#include "log/log_store.h"
#include "log/log_target.h"
#include "log/outbox.h"
#include "log/set_import.h"
#include "serve_board.h"
#include "tavrix/version.h"

namespace {

using namespace tavrix;

// Prints the message on standard error under the program's name and hands back the code, so a
// caller can write `return Fail(...)`. In this file 2 marks a usage error and 1 a failure of the
// log or outbox.
int Fail(const QString& message, int code) {
    std::fprintf(stderr, "tavrix-log: %s\n", qPrintable(message));
    return code;
}

// A name from the log on one field of one line: a ";" or a line break would shift columns.
std::string Field(const QString& text) {
    // Every `;`, CR, LF or other character below 32 becomes a space; other characters are kept and
    // the result is UTF-8. For example "A;B\nC" turns into "A B C", so a name can never add a
    // column or a line.
    QString clean = text;
    for (QChar& c : clean) {
        if (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
            c.unicode() < 32)
            c = QLatin1Char(' ');
    }
    return clean.toUtf8().toStdString();
}

// The URI is parsed into a LogTarget before the store is touched, so a URI that does not parse
// returns false with the store unopened. The error comes from whichever step failed.
bool OpenLog(LogStore& store, const QString& uri, QString* error) {
    LogTarget target;
    if (!ParseLogUri(uri, &target, error))
        return false;
    return store.Open(target, error);
}

// Exit codes: 2 when no folder is given; 1 when the log cannot be opened, is read-only, or the
// sets or body masses cannot be stored.
int Import(const QStringList& folders, const QString& uri, const std::string& station) {
    if (folders.isEmpty())
        return Fail(QStringLiteral("import needs at least one folder"), 2);
    LogStore store(QStringLiteral("tavrix-log"));
    QString error;
    if (!OpenLog(store, uri, &error))
        return Fail(QStringLiteral("the log cannot be opened: %1").arg(error), 1);
    // This check comes before any folder is read, so a read-only log costs no reading at all.
    if (store.ReadOnly())
        return Fail(store.ReadOnlyReason(), 1);
    // The station name is stamped on the sets read here.
    const ImportedFolders read = ReadFoldersForLog(folders, station);
    std::vector<LoggedSet> fresh;
    int there = 0;
    for (const LoggedSet& set : read.sets) {
        // Sets the log already has an equivalent of are only counted; just the rest go to
        // StoreAll.
        if (store.HasEquivalent(set))
            ++there;
        else
            fresh.push_back(set);
    }
    int added = 0, alsoThere = 0;
    // StoreAll gives its own count of sets it found already there, and that count is added to
    // `there` in the summary.
    if (!store.StoreAll(fresh, &added, &alsoThere, &error))
        return Fail(QStringLiteral("nothing imported: %1").arg(error), 1);
    // Body masses are stored after the sets, so a failure here returns 1 with the sets already
    // stored, which is what the message says.
    if (!store.StoreBodyMasses(read.bodyMasses, &error))
        return Fail(QStringLiteral("the sets were imported, the body masses not: %1").arg(error),
                    1);
    // Skipped files are listed only after the store succeeded, and they do not change the exit
    // code.
    for (const SkippedFile& s : read.skipped)
        std::fprintf(stderr, "tavrix-log: skipped %s: %s\n", s.path.c_str(), s.reason.c_str());
    const std::size_t skipped = read.skipped.size();
    // With added 1, there 2, alsoThere 0 and nothing skipped, this prints "1 set added, 2 already
    // there, 0 files skipped".
    std::printf("%d set%s added, %d already there, %zu file%s skipped\n", added,
                added == 1 ? "" : "s", there + alsoThere, skipped, skipped == 1 ? "" : "s");
    return 0;
}

// Builds the header and one line per row in memory and writes it all at once, so a failing
// ListSets prints no partial table.
int Sets(const SetFilter& filter, const QString& uri) {
    LogStore store(QStringLiteral("tavrix-log"));
    QString error;
    if (!OpenLog(store, uri, &error))
        return Fail(QStringLiteral("the log cannot be opened: %1").arg(error), 1);
    std::vector<SetListRow> rows;
    if (!store.ListSets(filter, &rows, &error))
        return Fail(error, 1);
    // Numbers are formatted in the C text locale whatever the user's locale is, so the table reads
    // the same on every machine.
    const TextLocale c = TextLocale::C();
    std::string out =
        "SetId;Station;Team;Athlete;Exercise;Load;Started;Reps;ValidReps;BestVelocity;"
        "MeanVelocity;VelocityLoss\n";
    for (const SetListRow& r : rows) {
        // Text fields go through Field. Load and velocity loss get one decimal and the velocities
        // three, so a load of 82.5 kg prints as "82.5".
        out += Field(r.setId) + ';' + Field(r.station) + ';' + Field(r.team) + ';' +
               Field(r.athlete) + ';' + Field(r.exercise) + ';' + FormatFixed(r.loadKg, 1, c) +
               ';' + Field(r.started) + ';' + std::to_string(r.figures.repetitions) + ';' +
               std::to_string(r.figures.validRepetitions) + ';' +
               FormatFixed(r.figures.bestVelocity, 3, c) + ';' +
               FormatFixed(r.figures.meanVelocity, 3, c) + ';' +
               FormatFixed(r.figures.velocityLoss, 1, c) + '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// The log is opened only when the outbox holds something, so an empty outbox succeeds even while
// the log is unreachable. The exit code is 1 whenever anything is still waiting, even after a
// partial send.
int Sync(const QString& uri, const QString& dataFolder) {
    Outbox outbox(QStringLiteral("tavrix-log-outbox"));
    QString error;
    if (!outbox.Open(OutboxPath(dataFolder), &error))
        return Fail(QStringLiteral("the outbox cannot be opened: %1").arg(error), 1);
    SyncOutcome outcome;
    outcome.waiting = outbox.Count();
    if (outcome.waiting > 0) {
        LogStore store(QStringLiteral("tavrix-log"));
        if (OpenLog(store, uri, &error))
            outcome = SendOutbox(outbox, store);
        else
            outcome.why = QStringLiteral("the log cannot be reached: ") + error;
    }
    // The counts always go to standard output first; the reason follows on standard error.
    std::printf("%d sent, %d waiting\n", outcome.sent, outcome.waiting);
    if (outcome.waiting > 0) {
        std::fprintf(stderr, "tavrix-log: %s\n", qPrintable(outcome.why));
        return 1;
    }
    return 0;
}

}  // namespace

// Parses the options, works out the data folder, the log URI and the station, then dispatches on
// the first positional argument.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The program's own settings name the log when --log does not.
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavrix"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersionText));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The training log from the command line.\n\n"
        "  import FOLDER...  reads athlete folders (repetitions and _set files) into the log;\n"
        "                    files already there are not added again\n"
        "  sets              one line a set: SetId;Station;Team;Athlete;Exercise;Load;Started;\n"
        "                    Reps;ValidReps;BestVelocity;MeanVelocity;VelocityLoss\n"
        "  sync              sends the station's outbox to the log now\n"
        "  serve             serves the team board of every station of a club's PostgreSQL\n"
        "                    log on --live-view [ADDRESS:]PORT (127.0.0.1 unless an address\n"
        "                    is given; then the page's address carries an access key)\n\n"
        "Without --log the log set up in the program's settings is used (by default an SQLite\n"
        "file in the program folder). Passwords are never given here: libpq reads them from\n"
        "~/.pgpass, a service file or PGPASSWORD."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("log"),
         QStringLiteral("The log: sqlite:PATH or postgresql://USER@HOST[:PORT]/DATABASE."),
         QStringLiteral("URI")},
        {QStringLiteral("data-dir"),
         QStringLiteral("Program folder, where the outbox and the default log are "
                        "(default $TAVRIX_DATA_DIR or ~/.local/share/Tavrix)."),
         QStringLiteral("DIR")},
        {QStringLiteral("station"),
         QStringLiteral("Station named for imported sets (default: this computer's name)."),
         QStringLiteral("NAME")},
        {QStringLiteral("team"), QStringLiteral("sets: only this team."), QStringLiteral("T")},
        {QStringLiteral("athlete"), QStringLiteral("sets: only this athlete."),
         QStringLiteral("A")},
        {QStringLiteral("exercise"), QStringLiteral("sets: only this exercise."),
         QStringLiteral("E")},
        {QStringLiteral("since"), QStringLiteral("sets: only sets started this day or later."),
         QStringLiteral("YYYY-MM-DD")},
        {QStringLiteral("until"), QStringLiteral("sets: only sets started this day or earlier."),
         QStringLiteral("YYYY-MM-DD")},
        {QStringLiteral("live-view"),
         QStringLiteral("serve: where the team board listens (default 8080, this computer only)."),
         QStringLiteral("[ADDRESS:]PORT")},
        {QStringLiteral("new-key"),
         QStringLiteral("serve: a new access key for the board's address on a network.")},
    });
    parser.addPositionalArgument(QStringLiteral("COMMAND"),
                                 QStringLiteral("import, sets, sync or serve."));
    // parse rather than process is used, so the help and version output are written here with exit
    // code 0 and a parse error exits with 2.
    if (!parser.parse(QCoreApplication::arguments()))
        return Fail(parser.errorText(), 2);
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("tavrix-log %s\n", kVersionText);
        return 0;
    }
    QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return Fail(QStringLiteral("give a command: import, sets, sync or serve (see --help)"), 2);
    // Taking the command off leaves only its operands in args.
    const QString command = args.takeFirst();

    const QString dataFolder = parser.isSet(QStringLiteral("data-dir"))
                                   ? parser.value(QStringLiteral("data-dir"))
                                   : DefaultDataFolder();
    const QSettings settings;
    // The value of --log is empty when the option is unset; EffectiveLogUri then falls back to the
    // settings and the data folder.
    const QString uri = EffectiveLogUri(parser.value(QStringLiteral("log")), settings, dataFolder);
    // toLatin1 turns any character outside Latin-1 into '?'.
    const std::string station =
        (parser.isSet(QStringLiteral("station")) ? parser.value(QStringLiteral("station"))
                                                 : QSysInfo::machineHostName())
            .toLatin1()
            .toStdString();

    // import is dispatched before the extra-argument check because it is the only command that
    // takes operands.
    if (command == QStringLiteral("import"))
        return Import(args, uri, station);
    if (!args.isEmpty())
        return Fail(QStringLiteral("%1 takes no argument: %2").arg(command, args.join(' ')), 2);
    if (command == QStringLiteral("sync"))
        return Sync(uri, dataFolder);
    if (command == QStringLiteral("serve")) {
        const QString port = parser.value(QStringLiteral("live-view"));
        // An empty --live-view means kDefaultLivePort on the default address.
        return ServeTeamBoard({uri, port.isEmpty() ? QString::number(kDefaultLivePort) : port,
                               parser.isSet(QStringLiteral("new-key"))});
    }
    // Any command not handled above except sets ends here with code 2; sets falls through to the
    // filter below.
    if (command != QStringLiteral("sets"))
        return Fail(QStringLiteral("unknown command %1 (import, sets, sync or serve)").arg(command),
                    2);

    SetFilter filter;
    filter.team = parser.value(QStringLiteral("team"));
    filter.athlete = parser.value(QStringLiteral("athlete"));
    filter.exercise = parser.value(QStringLiteral("exercise"));
    // Each date is parsed only when its option is given; a bad one exits with 2. The conditional
    // picks which member of the filter receives the day.
    for (const char* name : {"since", "until"}) {
        const QString option = QString::fromLatin1(name);
        if (!parser.isSet(option))
            continue;
        DateTime day;
        if (!ParseIsoDate(parser.value(option).toStdString(), &day))
            return Fail(QStringLiteral("--%1 needs a date YYYY-MM-DD").arg(option), 2);
        (option == QStringLiteral("since") ? filter.since : filter.until) = day;
    }
    return Sets(filter, uri);
}

// tavrix-profile: the load-velocity profile of one athlete from the repetitions files of the
// athlete's folder, one line per exercise, with the estimated one-repetition maximum and its
// 95 % prediction interval, and on request the load for a target velocity.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSettings>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/history.h"
#include "engine/load_velocity.h"
#include "files/setup_state.h"
#include "files/text_locale.h"
#include "history/threshold_store.h"
#include "log/log_store.h"
#include "tavrix/version.h"

namespace {

using namespace tavrix;

// Prints the message on standard error under this program's name and hands back the code: 2 for
// bad usage, 1 when the history cannot be read.
int Fail(const QString& message, int code) {
    std::fprintf(stderr, "tavrix-profile: %s\n", qPrintable(message));
    return code;
}

// A load and its interval as three fields, empty where a figure does not exist.
std::string EstimateFields(const std::optional<LoadEstimate>& e, const TextLocale& locale) {
    // The result always has exactly two separators. No estimate gives ";;"; 100.0 with no interval
    // gives "100.0;;"; with an interval 95.2 to 104.8 it gives "100.0;95.2;104.8".
    if (!e)
        return ";;";
    std::string out = FormatFixed(e->loadKg, 1, locale) + ';';
    if (e->low && e->high)
        out += FormatFixed(*e->low, 1, locale) + ';' + FormatFixed(*e->high, 1, locale);
    else
        out += ';';
    return out;
}

}  // namespace

// Parses the options, reads one athlete's history from the folder or from a log, keeps the sets
// inside the date range and exercise filter, and writes one profile line per exercise. Notes go to
// standard error.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrix-profile"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersionText));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reads the repetitions files of one athlete's folder and writes, for each exercise, the\n"
        "least-squares load-velocity line through the best mean velocity at each load of one\n"
        "session, the load at which it reaches the exercise's minimum velocity threshold\n"
        "(estimated 1RM) and its 95 % prediction interval. The session is the latest day with\n"
        "at least three loads of the exercise; its sets typed \"test\" alone when they hold three\n"
        "loads. Notes on the figures (an extrapolated 1RM, a missing interval) go to standard\n"
        "error."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("exercise"), QStringLiteral("Only this exercise."), QStringLiteral("ID")},
        {QStringLiteral("mvt"),
         QStringLiteral("Minimum velocity threshold for every exercise, m/s (default: the one set "
                        "for the athlete or the exercise, else 0.17 for \"bench press\", 0.30 for "
                        "\"squat\", \"back squat\" and \"full squat\", 0.15 for \"deadlift\", "
                        "none for any other name)."),
         QStringLiteral("M_S")},
        {QStringLiteral("session"),
         QStringLiteral("The sets of the line: latest (the latest day with three loads), all "
                        "(every set, the best at each load) or one day (default latest)."),
         QStringLiteral("latest|all|YYYY-MM-DD"), QStringLiteral("latest")},
        {QStringLiteral("target-velocity"),
         QStringLiteral("Adds the load for this mean velocity, m/s, and its interval."),
         QStringLiteral("V")},
        {QStringLiteral("since"), QStringLiteral("Only sets of this day or later."),
         QStringLiteral("YYYY-MM-DD")},
        {QStringLiteral("until"), QStringLiteral("Only sets of this day or earlier."),
         QStringLiteral("YYYY-MM-DD")},
        {QStringLiteral("log"),
         QStringLiteral("Read the athlete's sets from this training log (sqlite:PATH or a "
                        "PostgreSQL URI) instead of the folder's files; FOLDER then names the "
                        "athlete as TEAM/ATHLETE, the last two parts of the folder's path."),
         QStringLiteral("URI")},
        {QStringLiteral("locale"),
         QStringLiteral("Number locale, e.g. C or it_IT (default: the user's)."),
         QStringLiteral("NAME")},
    });
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The athlete's folder."));

    if (!parser.parse(QCoreApplication::arguments()))
        return Fail(parser.errorText(), 2);
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("tavrix-profile %s\n", kVersionText);
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    // Anything other than exactly one positional argument exits with 2.
    if (args.size() != 1)
        return Fail(QStringLiteral("give exactly one folder (see --help)"), 2);

    // An unset option returns true and leaves the value empty. The number is read in the C locale
    // regardless of --locale and must lie strictly between 0 and 10; a NaN fails both comparisons,
    // and 10 itself is rejected.
    auto velocityOption = [&](const char* name, std::optional<double>* value) {
        const QString option = QString::fromLatin1(name);
        if (!parser.isSet(option))
            return true;
        bool ok = false;
        const double v = QLocale::c().toDouble(parser.value(option), &ok);
        if (!ok || !(v > 0) || !(v < 10))
            return false;
        *value = v;
        return true;
    };
    std::optional<double> mvt, target;
    if (!velocityOption("mvt", &mvt))
        return Fail(QStringLiteral("--mvt needs a velocity above 0 in m/s"), 2);
    if (!velocityOption("target-velocity", &target))
        return Fail(QStringLiteral("--target-velocity needs a velocity above 0 in m/s"), 2);
    SessionChoice session;
    // When --session is not given, the option's default value "latest" is parsed.
    if (!ParseSessionChoice(parser.value(QStringLiteral("session")).toStdString(), &session))
        return Fail(QStringLiteral("--session needs latest, all or a date YYYY-MM-DD"), 2);
    DateLimits limits;
    // One table drives both date options, setting the presence flag and the date together; a bad
    // date exits with 2.
    struct DateOption {
        const char* name;
        bool* has;
        DateTime* date;
    } dates[] = {{"since", &limits.hasSince, &limits.since},
                 {"until", &limits.hasUntil, &limits.until}};
    for (const DateOption& d : dates) {
        const QString name = QString::fromLatin1(d.name);
        if (!parser.isSet(name))
            continue;
        if (!ParseIsoDate(parser.value(name).toStdString(), d.date))
            return Fail(QStringLiteral("--%1 needs a date YYYY-MM-DD").arg(name), 2);
        *d.has = true;
    }
    // The locale chosen here shapes only the numbers written out, not the parsing of the options.
    const QLocale qlocale = parser.isSet(QStringLiteral("locale"))
                                ? QLocale(parser.value(QStringLiteral("locale")))
                                : QLocale::system();
    const TextLocale locale = TextLocaleFrom(qlocale);

    History history;
    std::string error;
    if (parser.isSet(QStringLiteral("log"))) {
        // The path is cleaned and split, and its last two parts name the team and the athlete, so
        // "clubs/red/a1" reads team "red", athlete "a1". Fewer than two parts exits with 2.
        const QStringList parts = QDir::cleanPath(args[0]).split('/', Qt::SkipEmptyParts);
        if (parts.size() < 2)
            return Fail(QStringLiteral("with --log, name the athlete as TEAM/ATHLETE"), 2);
        LogTarget target;
        LogStore log(QStringLiteral("tavrix-profile"));
        QString why;
        if (!ParseLogUri(parser.value(QStringLiteral("log")), &target, &why) ||
            !log.Open(target, &why) ||
            !log.ReadHistory(parts[parts.size() - 2], parts.back(), &history, &why))
            return Fail(QStringLiteral("cannot read the log: %1").arg(why), 1);
    } else if (!ReadHistoryFolder(args[0].toLocal8Bit().toStdString(), &history, &error)) {
        return Fail(
            QStringLiteral("cannot read %1: %2").arg(args[0], QString::fromStdString(error)), 1);
    }
    // Skipped files are reported but do not stop the profile.
    for (const SkippedFile& s : history.skipped) {
        std::fprintf(stderr, "tavrix-profile: skipped %s: %s\n", s.path.c_str(), s.reason.c_str());
    }

    const bool oneExercise = parser.isSet(QStringLiteral("exercise"));
    const std::string exercise = parser.value(QStringLiteral("exercise")).toLatin1().toStdString();
    std::vector<SetSummary> sets;
    for (const SetSummary& s : history.sets) {
        // The date range and the exercise are applied before profiling, so "latest" means the
        // latest qualifying day inside the range.
        if (limits.Admits(s.date) && (!oneExercise || s.exercise == exercise))
            sets.push_back(s);
    }

    // The settings are named explicitly because this program's own application name differs from
    // the main program's, whose settings hold the thresholds.
    QSettings programSettings(QStringLiteral("Tavrix"), QStringLiteral("Tavrix"));
    const ThresholdStore thresholds(programSettings);
    std::string out = "Exercise;Session;Sets;Loads;Slope;Intercept;R2;MVT;OneRM;OneRMLow;OneRMHigh";
    out += target ? ";LoadForVelocity;LoadForVelocityLow;LoadForVelocityHigh\n" : "\n";
    for (const std::string& name : ExercisesOf(sets)) {
        // --mvt overrides every exercise. Otherwise the stored threshold for this folder and
        // exercise is used, and it may be empty.
        const std::optional<double> threshold =
            mvt ? mvt : thresholds.For(args[0], FromLatin1(name)).value;
        const ExerciseProfile p = ProfileOf(name, sets, threshold, session);
        out += name + ';' + SessionText(p) + ';' + std::to_string(p.sets) + ';' +
               std::to_string(p.points.size()) + ';';
        // The slope gets five decimals, the intercept and R² three; without a fit the three fields
        // stay empty.
        if (p.fit) {
            out += FormatFixed(p.fit->slope, 5, locale) + ';' +
                   FormatFixed(p.fit->intercept, 3, locale) + ';' +
                   FormatFixed(p.fit->r2, 3, locale) + ';';
        } else {
            out += ";;;";
        }
        // The MVT field is empty when the exercise has no threshold.
        out += (p.threshold ? FormatFixed(*p.threshold, 2, locale) : std::string()) + ';';
        out += EstimateFields(p.oneRm, locale);
        // Notes are joined with "; " and printed per exercise on standard error, so standard
        // output stays a clean table.
        std::string note = p.oneRmNote;
        if (p.extrapolated)
            note +=
                std::string(note.empty() ? "" : "; ") +
                "the heaviest load is under 80 % of the 1RM: read off the line beyond the loads";
        // The three target columns exist only with --target-velocity. The note carries the reason
        // no load exists, or the reason a load has no interval.
        if (target) {
            std::string reason;
            const auto load = p.LoadFor(*target, &reason);
            out += ';' + EstimateFields(load, locale);
            const std::string why = load ? load->noInterval : reason;
            if (!why.empty())
                note += std::string(note.empty() ? "" : "; ") + "load for the target: " + why;
        }
        out += '\n';
        if (!note.empty())
            std::fprintf(stderr, "tavrix-profile: %s: %s\n", name.c_str(), note.c_str());
    }
    // The whole table goes out in one write after every exercise is done.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

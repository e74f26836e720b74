// tavrix-profile: the load-velocity profile of one athlete from the repetitions files of the
// athlete's folder, one line per exercise, with the estimated one-repetition maximum.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/history.h"
#include "engine/load_velocity.h"
#include "files/text_locale.h"
#include "log/log_store.h"
#include "tavrix/version.h"

namespace {

using namespace tavrix;

int Fail(const QString& message, int code) {
    std::fprintf(stderr, "tavrix-profile: %s\n", qPrintable(message));
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrix-profile"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersionText));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reads the repetitions files of one athlete's folder and writes, for each exercise, the\n"
        "least-squares load-velocity line through the best mean velocity at each load and the\n"
        "load at which it reaches the exercise's minimum velocity threshold (estimated 1RM)."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("exercise"), QStringLiteral("Only this exercise."), QStringLiteral("ID")},
        {QStringLiteral("mvt"),
         QStringLiteral("Minimum velocity threshold for every exercise, m/s (default 0.30; "
                        "0.17 for a bench press, 0.15 for a deadlift)."),
         QStringLiteral("M_S")},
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
    if (args.size() != 1)
        return Fail(QStringLiteral("give exactly one folder (see --help)"), 2);

    std::optional<double> mvt;
    if (parser.isSet(QStringLiteral("mvt"))) {
        bool ok = false;
        const double v = QLocale::c().toDouble(parser.value(QStringLiteral("mvt")), &ok);
        if (!ok || !(v > 0))
            return Fail(QStringLiteral("--mvt needs a velocity above 0 in m/s"), 2);
        mvt = v;
    }
    DateLimits limits;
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
    const QLocale qlocale = parser.isSet(QStringLiteral("locale"))
                                ? QLocale(parser.value(QStringLiteral("locale")))
                                : QLocale::system();
    const TextLocale locale = TextLocaleFrom(qlocale);

    History history;
    std::string error;
    if (parser.isSet(QStringLiteral("log"))) {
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
    for (const SkippedFile& s : history.skipped) {
        std::fprintf(stderr, "tavrix-profile: skipped %s: %s\n", s.path.c_str(), s.reason.c_str());
    }

    const bool oneExercise = parser.isSet(QStringLiteral("exercise"));
    const std::string exercise = parser.value(QStringLiteral("exercise")).toLatin1().toStdString();
    std::vector<SetSummary> sets;
    for (const SetSummary& s : history.sets) {
        if (limits.Admits(s.date) && (!oneExercise || s.exercise == exercise))
            sets.push_back(s);
    }

    std::string out = "Exercise;Sets;Loads;Slope;Intercept;R2;MVT;OneRM\n";
    for (const std::string& name : ExercisesOf(sets)) {
        const ExerciseProfile p = ProfileOf(name, sets, mvt ? *mvt : DefaultMinimumVelocity(name));
        out += name + ';' + std::to_string(p.sets) + ';' + std::to_string(p.points.size()) + ';';
        if (p.fit) {
            out += FormatFixed(p.fit->slope, 5, locale) + ';' +
                   FormatFixed(p.fit->intercept, 3, locale) + ';' +
                   FormatFixed(p.fit->r2, 3, locale) + ';';
        } else {
            out += ";;;";
        }
        out += FormatFixed(p.threshold, 2, locale) + ';';
        if (p.oneRm)
            out += FormatFixed(*p.oneRm, 1, locale);
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

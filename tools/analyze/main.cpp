// tavrix-analyze: re-analyses a raw capture of the board's stream without the windows and
// writes the repetitions CSV to standard output (and, on request, the samples CSV), or the
// training figures of each repetition.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <vector>

#include "engine/acquisition_session.h"
#include "engine/board.h"
#include "engine/body_share.h"
#include "engine/csv_files.h"
#include "engine/insight.h"
#include "files/text_locale.h"
#include "tavrix/version.h"

namespace {

using namespace tavrix;

// Keeps the rows of the values list, as the graph window would.
class ValuesList : public AnalysisDisplay {
  public:
    // number counts from 1. A replacing repetition overwrites row number-1 only when that row
    // exists; otherwise it is appended. With 3 rows, number 3 replaces rows[2] and number 4
    // appends.
    void RepetitionFinished(const FinishedRepetition& r) override {
        // A lift that went on after a stall replaces the row shown at the stall.
        if (r.replacesShown && r.number >= 1 && static_cast<std::size_t>(r.number) <= rows.size())
            rows[static_cast<std::size_t>(r.number) - 1] = r.columns;
        else
            rows.push_back(r.columns);
    }
    // This tool draws no graph, so the graph and cursor events are ignored.
    void TimeGraphCleared() override {}
    void CursorsMoved(float, float) override {}
    // One row per repetition in shown order, after replacements; written by WriteRepetitionsCsv.
    std::vector<ValueRow> rows;
};

// Writes one line to stderr and gives back the exit status: 2 is used for bad arguments, the
// default 1 for file trouble.
int Fail(const QString& message, int code = 1) {
    std::fprintf(stderr, "tavrix-analyze: %s\n", qPrintable(message));
    return code;
}

// Parses in the C locale, so "1.5" is read the same whatever --locale says. An option without a
// default gives an empty value here, which fails.
std::optional<float> NumberOption(const QCommandLineParser& parser, const QString& name) {
    bool ok = false;
    const float v = QLocale::c().toFloat(parser.value(name), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    // The application object is needed for QCoreApplication::arguments and the names the parser
    // prints.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrix-analyze"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersionText));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Analyses a raw capture of the board's stream and writes the repetitions CSV to\n"
        "standard output. A serial capture is the bytes the board sends after \"$F\"\n"
        "(6-byte records); an HID capture is input reports, each the 64 bytes after the\n"
        "report ID.\n"
        "The simulated board writes either: tavrix-board-sim --capture FILE (serial) or\n"
        "tavrix-board-sim --hid-capture FILE (hid), with its options for the lifts."));
    parser.addHelpOption();
    parser.addVersionOption();
    // Options with a fourth string have a default that parser.value returns when the option is
    // absent. Those without one, like body-share, give an empty value.
    const QList<QCommandLineOption> options = {
        {QStringLiteral("link"), QStringLiteral("serial (default) or hid."),
         QStringLiteral("serial|hid"), QStringLiteral("serial")},
        {QStringLiteral("board-type"), QStringLiteral("Board type 1, 2 or 3 (default 1)."),
         QStringLiteral("N"), QStringLiteral("1")},
        {QStringLiteral("vmax"), QStringLiteral("Maximum speed expected, mm/s (default 1000)."),
         QStringLiteral("MM_S"), QStringLiteral("1000")},
        {QStringLiteral("upper"), QStringLiteral("Upper limit, % of vmax (default 110)."),
         QStringLiteral("PCT"), QStringLiteral("110")},
        {QStringLiteral("lower"), QStringLiteral("Lower limit, % of vmax (default 90)."),
         QStringLiteral("PCT"), QStringLiteral("90")},
        {QStringLiteral("min-shift"),
         QStringLiteral("Smallest lift that counts as a repetition, mm (default 100)."),
         QStringLiteral("MM"), QStringLiteral("100")},
        {QStringLiteral("athlete"), QStringLiteral("Athlete's name for the file."),
         QStringLiteral("NAME")},
        {QStringLiteral("exercise"), QStringLiteral("Exercise for the file."),
         QStringLiteral("ID")},
        {QStringLiteral("load"), QStringLiteral("Load in kg for the file (default 0)."),
         QStringLiteral("KG"), QStringLiteral("0")},
        {QStringLiteral("body-mass"),
         QStringLiteral("Athlete's body mass in kg, for the powers (default 0)."),
         QStringLiteral("KG"), QStringLiteral("0")},
        {QStringLiteral("body-share"),
         QStringLiteral("Share of the body mass that moves with the bar, % (default: the "
                        "exercise's, 100 for a squat, a jump squat or a lunge, else 0)."),
         QStringLiteral("PCT")},
        {QStringLiteral("insight"),
         QStringLiteral("Write the training figures of each repetition instead of the "
                        "repetitions CSV, each phase timed from rest to rest.")},
        {QStringLiteral("cutoff"),
         QStringLiteral("Velocity loss, %, at which the set should end (default 20; 0 for none)."),
         QStringLiteral("PCT"), QStringLiteral("20")},
        {QStringLiteral("memo"),
         QStringLiteral("Record the samples, as the recording switch does.")},
        {QStringLiteral("samples"),
         QStringLiteral("Write the samples CSV to FILE (implies --memo)."), QStringLiteral("FILE")},
        {QStringLiteral("locale"),
         QStringLiteral("Number locale, e.g. C or it_IT (default: the user's)."),
         QStringLiteral("NAME")},
    };
    parser.addOptions(options);
    parser.addPositionalArgument(QStringLiteral("CAPTURE"), QStringLiteral("The capture file."));

    // parse, unlike process, returns on errors and leaves help and version to the code below, so
    // every error exits with 2 through Fail.
    if (!parser.parse(QCoreApplication::arguments()))
        return Fail(parser.errorText(), 2);
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("tavrix-analyze %s\n", kVersionText);
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        return Fail(QStringLiteral("give exactly one capture file (see --help)"), 2);

    const QString linkName = parser.value(QStringLiteral("link"));
    if (linkName != QLatin1String("serial") && linkName != QLatin1String("hid")) {
        return Fail(QStringLiteral("--link must be serial or hid, not '%1'").arg(linkName), 2);
    }
    const LinkKind kind = linkName == QLatin1String("hid") ? LinkKind::Hid : LinkKind::Serial;

    bool typeOk = false;
    // Any whole number passes here; an unknown type is caught by ScalesForBoardType's recognised
    // flag below.
    const int boardType = parser.value(QStringLiteral("board-type")).toInt(&typeOk);
    if (!typeOk)
        return Fail(QStringLiteral("--board-type needs a whole number"), 2);

    // Fields start at TestParameters' own values; each option in the table overwrites its field.
    TestParameters test;
    // Pairs each number option with the field it fills, so one loop parses and reports them all
    // alike.
    struct NumberParam {
        const char* name;
        float* target;
    } numbers[] = {{"vmax", &test.Vmax},
                   {"upper", &test.UpperLimitPct},
                   {"lower", &test.LowerLimitPct},
                   {"min-shift", &test.MinShiftMm},
                   {"load", &test.LoadKg},
                   {"cutoff", &test.VelocityLossCutoffPct},
                   {"body-mass", &test.BodyMassKg},
                   {"body-share", &test.BodySharePct}};
    // Without --body-share the exercise's own share counts, as in the program for an
    // exercise whose share the coach never set.
    const bool shareGiven = parser.isSet(QStringLiteral("body-share"));
    for (const auto& n : numbers) {
        // Without --body-share the value is empty and would fail to parse. It is skipped here and
        // filled from the exercise once ExerciseId is known.
        if (n.target == &test.BodySharePct && !shareGiven)
            continue;
        const auto v = NumberOption(parser, QString::fromLatin1(n.name));
        if (!v)
            return Fail(QStringLiteral("--%1 needs a number").arg(QString::fromLatin1(n.name)), 2);
        *n.target = *v;
    }
    // Each range test is negated rather than inverted, so a NaN, for which every comparison is
    // false, is refused too.
    if (!(test.VelocityLossCutoffPct >= 0 && test.VelocityLossCutoffPct <= 100))
        return Fail(QStringLiteral("--cutoff needs a per cent from 0 (none) to 100"), 2);
    if (!(test.LoadKg >= 0 && test.LoadKg < 10000))
        return Fail(QStringLiteral("--load needs a mass from 0 to 10000 kg"), 2);
    if (!(test.BodyMassKg >= 0 && test.BodyMassKg < 1000))
        return Fail(QStringLiteral("--body-mass needs a mass from 0 to 1000 kg"), 2);
    if (!(test.BodySharePct >= 0 && test.BodySharePct <= 100))
        return Fail(QStringLiteral("--body-share needs a per cent from 0 to 100"), 2);
    // The names go into the columns of the files written, where the program reads them back.
    for (const char* name : {"athlete", "exercise"}) {
        const QString value = parser.value(QString::fromLatin1(name));
        // Codes below 0x20 cover line breaks and tabs. Codes above 0xFF have no Latin-1 byte for
        // toLatin1 to produce.
        const bool fits = std::all_of(value.begin(), value.end(), [](QChar c) {
            return c.unicode() >= 0x20 && c.unicode() <= 0xFF && c != QLatin1Char(';');
        });
        if (!fits)
            return Fail(QStringLiteral("--%1 cannot hold \";\", a line break or a character "
                                       "outside Latin-1: the files written would not read back")
                            .arg(QString::fromLatin1(name)),
                        2);
    }
    test.AthleteName = parser.value(QStringLiteral("athlete")).toLatin1().toStdString();
    test.ExerciseId = parser.value(QStringLiteral("exercise")).toLatin1().toStdString();
    // This must follow the ExerciseId assignment, since the default share depends on the exercise.
    if (!shareGiven)
        test.BodySharePct = DefaultBodySharePct(test.ExerciseId);

    const QLocale qlocale = parser.isSet(QStringLiteral("locale"))
                                ? QLocale(parser.value(QStringLiteral("locale")))
                                : QLocale::system();
    const TextLocale locale = TextLocaleFrom(qlocale);

    // toLocal8Bit gives the path in the encoding the file system expects.
    const std::string capturePath = args[0].toLocal8Bit().toStdString();
    std::ifstream capture(capturePath, std::ios::binary);
    if (!capture)
        return Fail(QStringLiteral("cannot open %1").arg(args[0]));

    const BoardScales scales = ScalesForBoardType(boardType);
    // An unknown board type is only a warning; the analysis goes on with the scales returned.
    if (!scales.recognised) {
        std::fprintf(stderr, "tavrix-analyze: %.*s\n",
                     static_cast<int>(kUnknownBoardMessage.size()), kUnknownBoardMessage.data());
    }
    LinkState link;
    UseBoardScales(link, scales);
    link.Kind = kind;

    ValuesList list;
    // insight is built on list and the session reports to insight. list.rows and insight.Set() are
    // both read after the replay.
    InsightDisplay insight(list, test);
    AcquisitionSession session(link, test, locale, insight);
    // --samples needs the recorded samples, so it turns recording on as --memo does.
    session.SetRecording(parser.isSet(QStringLiteral("memo")) ||
                         parser.isSet(QStringLiteral("samples")));

    // readError ends the run with status 1. A partial last record is analysed up to it and
    // reported at the end.
    const ReplayOutcome outcome = session.ReplayCapture(capture, kind);
    if (outcome.readError)
        return Fail(QStringLiteral("cannot read %1").arg(args[0]));

    if (parser.isSet(QStringLiteral("insight"))) {
        // Insight rows are written with "\r\n" line ends.
        WriteInsightTable(std::cout, insight.Set().Rows(), locale, "\r\n");
    } else {
        WriteRepetitionsCsv(std::cout, list.rows, session.Repetitions(), test,
                            DateTimeFrom(QDateTime::currentDateTime()), locale);
    }
    // Flushed before the samples file and any error line, so the table is complete on stdout even
    // when the status ends as 1.
    std::cout.flush();

    // Stays 0 unless one of the steps below fails. Both failures print their line, and each sets
    // status to 1.
    int status = 0;
    if (parser.isSet(QStringLiteral("samples"))) {
        std::string error;
        const std::string path =
            parser.value(QStringLiteral("samples")).toLocal8Bit().toStdString();
        if (!SaveSamplesCsv(path, session.Samples(), locale, &error)) {
            status = Fail(QString::fromLocal8Bit(error.c_str()));
        }
    }
    // A serial capture of 6n+4 bytes leaves danglingBytes 4, reported as "4 of 6 bytes". The exit
    // status becomes 1 though every full record was analysed.
    if (outcome.danglingBytes > 0) {
        const auto recordBytes = kind == LinkKind::Serial ? kSerialRecordBytes : kHidReportBytes;
        status = Fail(
            QStringLiteral("%1: truncated last %2 (%3 of %4 bytes); everything before it "
                           "was analysed")
                .arg(args[0])
                .arg(kind == LinkKind::Serial ? QStringLiteral("record") : QStringLiteral("report"))
                .arg(outcome.danglingBytes)
                .arg(recordBytes));
    }
    return status;
}

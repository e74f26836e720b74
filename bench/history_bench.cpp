// How long the athlete history takes to open a folder of sets (goal: a few hundred sets well
// under a second). Writes N repetitions files (default 1,000: five exercises, loads from 40 to
// 160 kg, 3 to 8 repetitions each) into a temporary folder with the program's own writer, then
// times reading them (the engine alone) and opening them in the history window (reading, the
// table, the trend and the profile).
//   tavrix-bench-history [files]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/analysis.h"
#include "engine/csv_files.h"
#include "engine/history.h"
#include "history/athlete_history_window.h"
#include "support/quiet_prompts.h"

namespace tavrix {
namespace {

void WriteSets(const QString& folder, int files) {
    const char* exercises[] = {"Squat", "Bench press", "Deadlift", "Overhead press", "Row"};
    for (int n = 0; n < files; ++n) {
        TestParameters test;
        test.AthleteName = "Bench Athlete";
        test.ExerciseId = exercises[n % 5];
        test.LoadKg = static_cast<float>(40 + (n * 7) % 121);
        const int reps = 3 + n % 6;
        std::vector<ValueRow> rows;
        std::vector<RepetitionRecord> records(1);
        for (int r = 0; r < reps; ++r) {
            RepetitionRecord rec;
            rec.StartTime = 2.5f * static_cast<float>(r);
            rec.ConcLasting = 0.7f;
            rec.ConcShift = 480;
            rec.ConcAvgSpeed = 1400 - 7 * test.LoadKg - 15.0f * static_cast<float>(r);
            rec.ConcMaxSpeed = rec.ConcAvgSpeed * 1.5f;
            rec.EccAvgSpeed = -500;
            rec.EccShift = -480;
            records.push_back(rec);
            rows.push_back(ValueRowOf(r + 1, rec, TextLocale::C()));
        }
        const DateTime when{2024 + n / 400, 1 + (n / 30) % 12, 1 + n % 28, 8 + n % 10, n % 60, 0};
        std::string error;
        const std::string path = (folder + QStringLiteral("/set_%1.csv").arg(n)).toStdString();
        if (!SaveRepetitionsCsv(path, rows, records, test, when, TextLocale::C(), &error)) {
            std::printf("cannot write %s: %s\n", path.c_str(), error.c_str());
            std::exit(1);
        }
    }
}

int Run(int files) {
    QTemporaryDir root;
    const QString athlete = root.filePath(QStringLiteral("Team/Athlete"));
    QDir().mkpath(athlete);
    WriteSets(athlete, files);

    QElapsedTimer timer;
    timer.start();
    History history;
    std::string error;
    ReadHistoryFolder(athlete.toStdString(), &history, &error);
    const double readSeconds = timer.nsecsElapsed() / 1e9;

    QSettings settings(root.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QuietPrompts prompts;
    AthleteHistoryWindow window(root.path(), settings, prompts);
    window.resize(1000, 700);
    window.show();
    QCoreApplication::processEvents();
    timer.restart();
    window.ShowAthlete(athlete);
    window.repaint();
    const double windowSeconds = timer.nsecsElapsed() / 1e9;

    std::printf("%d files: %zu sets read, %zu skipped\n", files, history.sets.size(),
                history.skipped.size());
    std::printf("reading the folder: %.3f s (%.0f files a second)\n", readSeconds,
                files / readSeconds);
    std::printf(
        "opening it in the history window (table, trend, profile, first paint): %.3f s "
        "(goal: a few hundred sets < 1 s)\n",
        windowSeconds);
    return 0;
}

}  // namespace
}  // namespace tavrix

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
    return tavrix::Run(files > 0 ? files : 1000);
}

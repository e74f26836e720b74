// How long "Open..." takes to replay a long recording: 28.8 million HID records, the
// samples of an hour at 8,000 a second (goal: under 5 s). The records are a simulated set
// of squats repeated until the count is reached, written once to a file in /tmp (kept
// between runs); the program's own samples CSV of that capture is made once from it too.
// Four runs: the capture and the samples file, each into displays that only count what they
// are given (the opener's own cost: reading, decoding, analysis, progress and events) and
// into the real graph window, which lists every row and charts every point of the hour.
// --window or --samples picks one of them. A samples file's time graph is drawn from the
// samples the opener keeps; a capture's from a series of the graph's own.
//   tavrix-bench-replay [--window] [--samples] [records] [path]

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/board.h"
#include "engine/csv_files.h"
#include "files/recording_opener.h"
#include "graphs/frm_grafici.h"
#include "resident_memory.h"
#include "simulation/captures.h"
#include "simulation/record_encoding.h"
#include "support/quiet_prompts.h"
#include "ui_base/twips.h"

namespace tavrix {
namespace {

class CountingDisplay final : public AnalysisDisplay, public LiveTimeGraph {
  public:
    void RepetitionFinished(const FinishedRepetition&) override { ++repetitions; }
    void TimeGraphCleared() override {}
    void CursorsMoved(float, float) override {}
    bool TimeGraphVisible() const override { return true; }
    void ChartBlock(std::span<const ChartPoint> points) override { charted += points.size(); }

    std::uint64_t repetitions = 0;
    std::uint64_t charted = 0;
};

void WriteCapture(const std::string& path, std::uint64_t records) {
    sim::SquatSet set;
    set.reps = 10;
    set.noiseMm = 0.6;
    const auto squats =
        sim::CaptureRecords(sim::MotionProfile::Squats(set), 1, sim::RecordLink::Hid);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<sim::BoardRecord> report;
    for (std::uint64_t n = 0; n < records; ++n) {
        report.push_back(squats[n % squats.size()]);
        if (report.size() == sim::kHidRecordsPerReport || n + 1 == records) {
            const sim::HidReportData bytes = sim::EncodeHidReport(report);
            out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            report.clear();
        }
    }
}

// What the opener is given, as the program gives it, with displays that count.
struct Setup {
    LinkState link;
    std::int32_t samplingTime = 0;
    TestParameters test;
    TextLocale locale = TextLocale::C();
    AcquisitionSession session{link, test, locale};
    CountingDisplay counting;
    QuietPrompts prompts;
    Setup() {
        UseBoardScales(link, ScalesForBoardType(1));
        test.Vmax = 500;
        test.UpperLimitPct = 110;
        test.LowerLimitPct = 90;
        test.MinShiftMm = 100;
    }
    RecordingOpener Opener(AnalysisDisplay& display, LiveTimeGraph& chart) {
        session.ShowOn(display);
        return RecordingOpener(RecordingOpenerServices{session,
                                                       samplingTime,
                                                       test,
                                                       display,
                                                       chart,
                                                       prompts,
                                                       locale,
                                                       [this] { session.Reset(); },
                                                       [] { return QString(); },
                                                       nullptr,
                                                       {}});
    }
};

// Opens the capture at `capture`, or its samples file, and prints how long it took.
int Run(const std::string& capture, std::uint64_t records, bool window, bool samples) {
    std::string opened = capture;
    if (samples) {
        // The samples file the program saves after recording the capture live.
        opened = capture.substr(0, capture.rfind('.')) + ".csv";
        if (!QFileInfo::exists(QString::fromStdString(opened))) {
            std::printf("writing %s\n", opened.c_str());
            Setup recorder;
            recorder.session.SetRecording(true);
            recorder.Opener(recorder.counting, recorder.counting)
                .OpenFile(QString::fromStdString(capture));
            std::string error;
            if (!SaveSamplesCsv(opened, recorder.session.Samples(), TextLocale::C(), &error)) {
                std::printf("cannot write %s: %s\n", opened.c_str(), error.c_str());
                return 1;
            }
        }
    }

    Setup setup;
    QTemporaryDir folder;
    // The window laid out in a main window as the program lays it out, both graphs shown.
    std::unique_ptr<QWidget> main;
    Frm_grafici* graphs = nullptr;
    AnalysisDisplay* display = &setup.counting;
    LiveTimeGraph* chart = &setup.counting;
    if (window) {
        main = std::make_unique<QWidget>();
        main->resize(1200, 800);
        graphs =
            new Frm_grafici(setup.test, setup.session, setup.prompts, folder.path(), main.get());
        const TwipsScale scale = TwipsScale::For(graphs);
        graphs->FitToMainWindow(scale.ToTwips(1200), scale.ToTwips(800));
        graphs->LoadGraphFiles();
        graphs->ShowBothGraphs();
        graphs->SwitchTimeGraph(true);  // the time graph takes every point
        main->show();
        QCoreApplication::processEvents();
        display = graphs;
        chart = graphs;
    }
    RecordingOpener opener = setup.Opener(*display, *chart);

    QElapsedTimer timer;
    timer.start();
    // As the program does: the window paints once and lists the rows once, at the end.
    if (graphs)
        graphs->BeginReplay();
    const auto kind = opener.OpenFile(QString::fromStdString(opened));
    if (graphs)
        graphs->EndReplay();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (graphs)
        graphs->repaint();
    const double withFrame = timer.nsecsElapsed() / 1e9;
    if (graphs) {
        std::printf(
            "opened %s as kind %d into the graph window%s: %d rows listed, first frame "
            "after %.2f s, %.0f MB resident\n",
            opened.c_str(), static_cast<int>(kind), samples ? " (time graph on the samples)" : "",
            graphs->RowCount(), withFrame, ResidentBytes() / 1e6);
    } else {
        std::printf("opened %s as kind %d: %llu repetitions listed, %llu points charted\n",
                    opened.c_str(), static_cast<int>(kind),
                    static_cast<unsigned long long>(setup.counting.repetitions),
                    static_cast<unsigned long long>(setup.counting.charted));
    }
    std::printf("replay of %llu records: %.2f s (%.1f million records a second; goal < 5 s)\n",
                static_cast<unsigned long long>(records), seconds, records / seconds / 1e6);
    return 0;
}

}  // namespace
}  // namespace tavrix

int main(int argc, char** argv) {
    using namespace tavrix;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool window = args.removeAll(QStringLiteral("--window")) > 0;
    const bool samples = args.removeAll(QStringLiteral("--samples")) > 0;
    const std::uint64_t records = args.size() > 0 ? args[0].toULongLong() : 28'800'000ULL;
    const std::string path = args.size() > 1
                                 ? args[1].toStdString()
                                 : "/tmp/tavrix-replay-" + std::to_string(records) + ".hid";
    if (QFileInfo(QString::fromStdString(path)).size() !=
        static_cast<qint64>((records + 7) / 8 * 64)) {
        std::printf("writing %s\n", path.c_str());
        WriteCapture(path, records);
    }

    if (window || samples)
        return Run(path, records, window, samples);
    for (const bool intoWindow : {false, true}) {
        for (const bool fromSamples : {false, true}) {
            if (const int failed = Run(path, records, intoWindow, fromSamples))
                return failed;
        }
    }
    return 0;
}

// How long "Open..." takes to replay a long raw capture: 28.8 million HID records, the
// samples of an hour at 8,000 a second (goal: under 5 s). The records are a simulated set
// of squats repeated until the count is reached, written once to a file in /tmp (kept
// between runs). The displays count what they are given, so the figure is the opener's:
// reading, decoding, block processing, analysis, progress and event handling.
//   tavrix-bench-replay [records] [path]

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/board.h"
#include "files/recording_opener.h"
#include "simulation/captures.h"
#include "simulation/record_encoding.h"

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

class SilentPrompts final : public Prompts {
  public:
    void Message(const QString& text, MessageIcon, const QString&) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void Beep() override {}
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> SaveFileName(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> OpenFileName(const FileDialogRequest&) override { return std::nullopt; }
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

}  // namespace
}  // namespace tavrix

int main(int argc, char** argv) {
    using namespace tavrix;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::uint64_t records = argc > 1 ? std::stoull(argv[1]) : 28'800'000ULL;
    const std::string path =
        argc > 2 ? argv[2] : "/tmp/tavrix-replay-" + std::to_string(records) + ".hid";
    if (QFileInfo(QString::fromStdString(path)).size() !=
        static_cast<qint64>((records + 7) / 8 * 64)) {
        std::printf("writing %s\n", path.c_str());
        WriteCapture(path, records);
    }

    AcquisitionState state;
    LinkState link;
    const BoardScales scales = ScalesForBoardType(1);
    link.PositionScale = scales.PositionScale;
    link.PeriodScale = scales.PeriodScale;
    std::int32_t samplingTime = 0;
    TestParameters test;
    test.Vmax = 500;
    test.UpperLimitPct = 110;
    test.LowerLimitPct = 90;
    test.MinShiftMm = 100;
    CountingDisplay display;
    SilentPrompts prompts;
    RecordingOpener opener(RecordingOpenerServices{
        state, link, samplingTime, test, display, display, prompts, TextLocale::C(),
        [&] { state.ResetAcquisitionData(); }, [] { return QString(); }, nullptr});

    QElapsedTimer timer;
    timer.start();
    const auto kind = opener.OpenFile(QString::fromStdString(path));
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("opened %s as kind %d: %llu repetitions listed, %llu points charted\n",
                path.c_str(), static_cast<int>(kind),
                static_cast<unsigned long long>(display.repetitions),
                static_cast<unsigned long long>(display.charted));
    std::printf("replay of %llu records: %.2f s (%.1f million records a second; goal < 5 s)\n",
                static_cast<unsigned long long>(records), seconds, records / seconds / 1e6);
    return 0;
}

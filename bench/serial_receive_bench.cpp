// The serial receive path at full stretch: the simulated board on a pseudo-terminal, the
// program's port, receive handler, block processing and repetition analysis taking the
// stream, recording on. Prints two figures:
//   - records a second taken from a board that sends as fast as the reader takes them
//     (goal: at least 100 times the line's 1,920 records a second);
//   - the largest backlog left after a block while the board streams in real time at the
//     line's maximum of 1,920 records a second (goal: below 400 bytes, so the live chart
//     never has to stop).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

#include "acquisition/acquisition_control.h"
#include "device/block_reception.h"
#include "device/comm_port.h"
#include "device/command_layer.h"
#include "device/discovery.h"
#include "device/port_settings_store.h"
#include "device/qt_serial_port_io.h"
#include "device/serial_receiver.h"
#include "engine/acquisition_session.h"
#include "support/board_sim_process.h"
#include "support/quiet_prompts.h"

namespace tavrix {
namespace {

constexpr double kLineRecordsPerSecond = 115200.0 / 10 / 6;  // 10 bits a byte, 6 bytes a record

// What the windows would be: they count what they are given.
class CountingViews final : public AnalysisDisplay,
                            public LiveShiftLabel,
                            public LiveTimeGraph,
                            public AcquisitionDisplays,
                            public StartButtonView {
  public:
    void RepetitionFinished(const FinishedRepetition&) override { ++repetitions; }
    void TimeGraphCleared() override {}
    void CursorsMoved(float, float) override {}
    void ShowShift(const QString& text) override { shift = text; }
    bool TimeGraphVisible() const override { return true; }
    void ChartBlock(std::span<const ChartPoint> points) override {
        charted += static_cast<long long>(points.size());
    }
    void AcquisitionDataReset() override {}
    void SetStartButtonValue(bool) override {}

    long long repetitions = 0;
    long long charted = 0;
    QString shift;
};

class NoPorts final : public PortEnumerator {
  public:
    QStringList PortsPresent() const override { return {}; }
};

void RunEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    QTimer tick;
    tick.start(50);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Runs events until the condition holds; false after ten seconds without it.
template <typename Condition>
bool EventsUntil(Condition&& condition) {
    QDeadlineTimer deadline(10000);
    QTimer tick;
    tick.start(20);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The program's serial link on one simulated board.
struct Link {
    TextLocale locale = TextLocale::C();
    LinkState link;
    TestParameters test;
    DeviceStatus status;
    MonotonicClock clock;
    QuietPrompts prompts;
    CountingViews views;
    AcquisitionSession session{link, test, locale, views};
    NoPorts ports;
    QTemporaryDir settingsDir;
    QSettings settings{settingsDir.filePath("Tavrix.ini"), QSettings::IniFormat};
    PortSettingsStore store{settings, prompts};
    QtSerialPortIo io;
    CommPort port{io};
    CommandLayer commands{port, session, link, status, clock};
    BlockReception reception{session, views, views, locale};
    SerialReceiver receiver{port, session, reception};
    Discovery discovery{port, commands, link, status, store, ports, prompts};
    AcquisitionControl control{session, link, port, commands, prompts, views, views};
    std::optional<test::BoardSimProcess> board;

    bool Start(const QStringList& boardArguments) {
        link.Kind = LinkKind::Serial;
        test.Vmax = 1000;
        test.UpperLimitPct = 80;
        test.LowerLimitPct = 40;
        test.MinShiftMm = 100;
        session.SetRecording(true);

        board.emplace(boardArguments);
        const QString path = board->PortPath();
        if (path.isEmpty() || !port.SetPortName(path))
            return false;
        std::optional<bool> found;
        discovery.ProbePort(Discovery::RememberPort::No, [&](bool f) { found = f; });
        if (!EventsUntil([&] { return found.has_value(); }) || !*found)
            return false;
        bool typed = false;
        discovery.QueryDeviceType(false, [&](bool) { typed = true; });
        EventsUntil([&] { return typed; });
        control.StartOrStop(true);
        Settle();
        return session.Acquiring();
    }
    void Stop() {
        control.StartOrStop(false);
        Settle();
    }
    void Settle() {
        EventsUntil([&] {
            return control.State() == ControlState::Idle ||
                   control.State() == ControlState::Acquiring;
        });
    }
    ~Link() { board.reset(); }
};

void FastBoard() {
    Link link;
    if (!link.Start({"--fast", "--reps", "1000", "--pause", "0.3"})) {
        std::printf("fast board: the simulated board did not start streaming\n");
        return;
    }
    RunEventsFor(500);  // past the start-up of the stream
    link.receiver.ResetFigures();
    QElapsedTimer elapsed;
    elapsed.start();
    RunEventsFor(4000);
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    const double records = 2.0 * static_cast<double>(link.receiver.BlocksReceived());
    link.Stop();

    const double rate = records / seconds;
    std::printf(
        "fast board:   %.0f records in %.2f s = %.0f records/s, %.0f x the line's %.0f/s "
        "(goal >= 100 x); %lld repetitions analysed, %d samples recorded\n",
        records, seconds, rate, rate / kLineRecordsPerSecond, kLineRecordsPerSecond,
        link.views.repetitions, link.session.SampleCount());
}

void LineRateBoard() {
    // A board of type 3 sends a record every 6 mm: 11,520 mm/s is 1,920 records a second.
    // The load runs up and down 30 m at that speed, within the 16-bit position count.
    QTemporaryDir dir;
    const QString profile = dir.filePath("line_rate.csv");
    {
        QFile file(profile);
        if (!file.open(QIODevice::WriteOnly))
            return;
        const double speed = 6 * kLineRecordsPerSecond;
        const double legSeconds = 30000 / speed;
        file.write("time_s,position_mm\n0,0\n");
        for (int leg = 1; leg <= 4; ++leg) {
            file.write(QByteArray::number(leg * legSeconds, 'f', 6) + "," +
                       (leg % 2 ? "30000" : "0") + "\n");
        }
    }

    Link link;
    if (!link.Start({"--type", "3", "--profile", profile})) {
        std::printf("line rate: the simulated board did not start streaming\n");
        return;
    }
    link.receiver.ResetFigures();
    QElapsedTimer elapsed;
    elapsed.start();
    RunEventsFor(8000);
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    const double records = 2.0 * static_cast<double>(link.receiver.BlocksReceived());
    const bool charting = link.session.LivePlot();
    link.Stop();

    std::printf(
        "line rate:    %.0f records in %.2f s = %.0f records/s; largest backlog after a block "
        "%lld bytes (goal < 400); live chart %s, %lld points charted\n",
        records, seconds, records / seconds, static_cast<long long>(link.receiver.MaxBacklog()),
        charting ? "on" : "OFF", link.views.charted);
}

}  // namespace
}  // namespace tavrix

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    tavrix::FastBoard();
    tavrix::LineRateBoard();
    return 0;
}

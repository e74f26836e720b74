// How soon the athlete's display shows a repetition: the whole program against the simulated
// board in real time, its athlete's display open in headless chromium, and for each
// repetition the time from the moment the program's analysis closed it to the frame after the
// page put its figures in. Both ends read the same machine's wall clock. Prints the count, the
// median and the worst (goal: both under 100 ms).
//
//   tavrix-bench-live-latency [--reps N]

#include <QApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "application/application.h"
#include "device/hid_backend.h"
#include "graphs/frm_grafici.h"
#include "live/headless_browser.h"
#include "live/live_view.h"
#include "support/board_sim_process.h"
#include "support/quiet_prompts.h"
#include "support/wait.h"

namespace tavrix {
namespace {

class NoPorts final : public PortEnumerator {
  public:
    QStringList PortsPresent() const override { return {}; }
};

class NoHid final : public HidBackend {
  public:
    std::vector<HidDeviceInfo> Enumerate() override { return {}; }
    std::unique_ptr<HidConnection> Open(std::uint16_t, std::uint16_t, HidOpenFailure*) override {
        return nullptr;
    }
};

int Run(int reps) {
    std::optional<test::BoardSimProcess> board;
    board.emplace(QStringList{"--reps", QString::number(reps + 1), "--pause", "0.5"});
    if (board->PortPath().isEmpty()) {
        std::fprintf(stderr, "the simulated board did not start\n");
        return 1;
    }
    QTemporaryDir data;
    QuietPrompts prompts;
    NoPorts ports;
    ProgramOptions options;
    options.dataDir = data.path();
    options.splash = false;
    options.port = board->PortPath();
    options.liveView = ParseLiveEndpoint(QStringLiteral("0"));
    Application::Seams seams;
    seams.prompts = &prompts;
    seams.ports = &ports;
    seams.hidBackend = std::make_unique<NoHid>();
    auto app = std::make_unique<Application>(options, std::move(seams));
    app->Main();
    app->Test().MinShiftMm = 100;
    if (!test::WaitUntil([&] { return app->Live().Serving(); }, 10000)) {
        std::fprintf(stderr, "the live pages were not served: %s\n",
                     qPrintable(app->Live().LastError()));
        return 1;
    }
    test::HeadlessBrowser browser;
    if (!browser.Open(app->Live().PageUrl(QStringLiteral("/"))) ||
        !browser.WaitFor(QStringLiteral("live.connected"))) {
        std::fprintf(stderr, "the browser did not open the page: %s\n",
                     qPrintable(browser.Diagnostics()));
        return 1;
    }

    QTest::mouseClick(app->CommandPanel().Button_start(), Qt::LeftButton);
    const bool done =
        test::WaitUntil([&] { return app->GraphWindow().RowCount() >= reps; }, reps * 8000);
    test::RunEventsFor(500);
    QTest::mouseClick(app->CommandPanel().Button_start(), Qt::LeftButton);
    const QJsonArray measured =
        browser.Evaluate(QStringLiteral("live.latencies.map(x => x.ms)")).toArray();
    std::vector<double> ms;
    for (const QJsonValue& v : measured)
        ms.push_back(v.toDouble());
    std::sort(ms.begin(), ms.end());
    // The board's last lift closes only with what follows it: one more is made than counted.
    std::printf("repetitions in the values list: %d%s\n", app->GraphWindow().RowCount(),
                done ? "" : " (fewer than asked for)");
    std::printf("repetitions painted in the browser: %zu\n", ms.size());
    if (ms.empty())
        return 1;
    std::printf(
        "latency from the repetition's end to its figure painted: median %.1f ms, "
        "worst %.1f ms, best %.1f ms (goal < 100 ms)\n",
        ms[ms.size() / 2], ms.back(), ms.front());
    board.reset();
    return 0;
}

}  // namespace
}  // namespace tavrix

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    QApplication app(argc, argv);
    int reps = 12;
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 2 && args[0] == "--reps" && args[1].toInt() > 0) {
        reps = args[1].toInt();
    } else if (!args.isEmpty()) {
        std::fprintf(stderr, "usage: tavrix-bench-live-latency [--reps N]\n");
        return 2;
    }
    return tavrix::Run(reps);
}

// The program after a fatigued set streamed by the simulated board, with the set panel shown,
// drawn into a PNG for a look by eye:
//   tavrix_insight_screenshot OUTPUT.png [FATIGUE_PCT [BODY_MASS_KG]]
// (with a body mass the squats count the whole body). Run it under a real X server (Xvfb) or
// the offscreen platform.

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "application/application.h"
#include "graphs/frm_grafici.h"
#include "insight/set_insight.h"
#include "insight/set_panel.h"
#include "support/board_sim_process.h"
#include "support/fake_hid_board.h"
#include "support/program_waits.h"
#include "support/quiet_prompts.h"
#include "support/widget_lookup.h"

namespace {

class NoPorts final : public tavrix::PortEnumerator {
  public:
    QStringList PortsPresent() const override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [FATIGUE_PCT [BODY_MASS_KG]]\n", argv[0]);
        return 2;
    }
    const QString fatigue = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("7");
    QTemporaryDir data;
    qputenv("XDG_CONFIG_HOME", data.filePath("config").toLocal8Bit());
    QSettings(QStringLiteral("Tavrix"), QStringLiteral("Tavrix")).clear();

    tavrix::test::BoardSimProcess board(
        {"--fast", "--reps", "7", "--pause", "0.3", "--fatigue", fatigue});
    if (board.PortPath().isEmpty()) {
        std::fprintf(stderr, "no simulated board: %s\n", qPrintable(board.Diagnostics()));
        return 1;
    }
    tavrix::ProgramOptions options;
    options.dataDir = data.path();
    options.port = board.PortPath();
    options.splash = false;
    tavrix::QuietPrompts prompts;
    NoPorts ports;
    tavrix::Application::Seams seams;
    seams.prompts = &prompts;
    seams.ports = &ports;
    seams.hidBackend = std::make_unique<tavrix::test::FakeHidBoard>();
    tavrix::Application app(options, std::move(seams));
    app.Main();
    tavrix::test::RunStartUp(app);
    app.MainWindow().resize(1280, 800);
    app.Test().MinShiftMm = 100;
    app.Test().LoadKg = 80;
    if (argc > 3) {
        app.Test().BodyMassKg = QString::fromLocal8Bit(argv[3]).toFloat();
        app.Test().BodySharePct = 100;
    }
    app.Insight().PanelAction()->trigger();
    QTest::mouseClick(app.CommandPanel().Button_start(), Qt::LeftButton);
    tavrix::test::ProcessEventsUntil([&] { return app.GraphWindow().RowCount() >= 6; }, 60000);
    QTest::mouseClick(app.CommandPanel().Button_start(), Qt::LeftButton);
    tavrix::test::SettleControl(app);
    QTest::qWait(300);
    const bool ok = app.MainWindow().grab().save(QString::fromLocal8Bit(argv[1]));
    std::printf("%s %s (%d repetitions)\n", ok ? "wrote" : "could not write", argv[1],
                app.GraphWindow().RowCount());
    return ok ? 0 : 1;
}

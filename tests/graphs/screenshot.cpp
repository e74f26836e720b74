// Draws the graph window after a streamed session into a PNG file for a look by eye:
//   tavrix_graph_window_screenshot OUTPUT.png [DIALOG.png]
// The optional second file shows the graph properties dialog on the repetition graph.
// Eight squats with a little noise play through the real processing and analysis; the set-up
// scales the speed axes as confirming a test does, and one note is typed.

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/acquisition_session.h"
#include "engine/board.h"
#include "files/text_locale.h"
#include "graphs/frm_edit_grafici.h"
#include "graphs/frm_grafici.h"
#include "simulation/captures.h"
#include "support/quiet_prompts.h"
#include "ui_base/twips.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    using namespace tavrix;
    QTemporaryDir folder;

    TestParameters test;
    test.Vmax = 500;
    test.UpperLimitPct = 110;
    test.LowerLimitPct = 90;
    test.MinShiftMm = 100;
    LinkState link;
    const TextLocale locale = TextLocaleFrom(QLocale());
    AcquisitionSession session(link, test, locale);
    tavrix::QuietPrompts prompts;

    QWidget mainWindow;
    const int width = 1280, height = 800;
    mainWindow.resize(width, height);
    Frm_grafici window(test, session, prompts, folder.path(), &mainWindow);
    const TwipsScale scale = TwipsScale::For(&mainWindow);
    window.FitToMainWindow(scale.ToTwips(width), scale.ToTwips(height));
    window.LoadGraphFiles();
    const double m = std::round(1.2 * test.Vmax);
    window.ApplyAxisRange(0, 3, -m, m);
    window.SwitchTimeGraph(true);
    mainWindow.show();

    sim::SquatSet set;
    set.reps = 8;
    set.depthMm = 500;
    set.concentricSpeed = 500;
    set.eccentricSpeed = 400;
    set.noiseMm = 2;
    const auto bytes = sim::SerialCapture(sim::MotionProfile::Squats(set), 1);
    UseBoardScales(link, ScalesForBoardType(1));
    link.Kind = LinkKind::Serial;
    session.Begin();
    window.AcquisitionDataReset();
    session.ShowOn(window);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    session.ReplayCapture(in, LinkKind::Serial, [&window](std::span<const ChartPoint> points) {
        if (window.TimeGraphVisible())
            window.ChartBlock(points);
    });
    if (session.Repetitions().size() > 3)
        window.ValuesModel()->SetNote(2, "good depth");
    for (kit::Graph* g : window.Grafico())
        g->repaintNow();
    app.processEvents();

    // Above, the time graph; below, the numeric display that the time toggle shows instead.
    const QPixmap withGraph = window.grab();
    window.SwitchTimeGraph(false);
    app.processEvents();
    const QPixmap withNumber = window.grab();
    QPixmap both(withGraph.width(), withGraph.height() + withNumber.height() + 6);
    both.fill(Qt::darkGray);
    {
        QPainter p(&both);
        p.drawPixmap(0, 0, withGraph);
        p.drawPixmap(0, withGraph.height() + 6, withNumber);
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const bool ok = both.save(path);
    std::printf("%s %s (%d rows; cursors at %.2f and %.2f s)\n", ok ? "wrote" : "could not write",
                qPrintable(path), window.RowCount(), window.Grafico()[0]->cursorX(1),
                window.Grafico()[0]->cursorX(2));
    if (argc > 2) {
        window.ShowGraphProperties(1);
        app.processEvents();
        const QString dialogPath = QString::fromLocal8Bit(argv[2]);
        const bool dialogOk = window.PropertiesDialog()->grab().save(dialogPath);
        std::printf("%s %s\n", dialogOk ? "wrote" : "could not write", qPrintable(dialogPath));
    }
    return ok ? 0 : 1;
}

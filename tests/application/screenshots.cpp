// Draws the header, the splash and a running chronometer into PNG files for a look by eye:
//   tavrix_window_screenshots OUTPUT_DIR [LOGO_PNG]
// The optional second argument also writes the logo alone, 256 pixels square.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

#include "acquisition/ui/frm_intestazione.h"
#include "application/frm_apertura.h"
#include "chrono/frm_crono.h"
#include "support/quiet_prompts.h"
#include "ui_base/artwork.h"
#include "ui_base/twips.h"

namespace {

// The image format follows the file suffix; the result is printed and returned so main can fold
// every save into one exit code.
bool Save(const QPixmap& pixmap, const QString& path) {
    const bool ok = pixmap.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [LOGO_PNG]\n", argv[0]);
        // Exit code 2 marks a usage error, apart from 1 for a failed save.
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;

    tavrix::TestParameters test;
    test.AthleteName = "Rossi Mario";
    test.LoadKg = 82.5f;
    test.ExerciseId = "Back squat";
    test.Vmax = 1200;
    test.UpperLimitPct = 110;
    test.LowerLimitPct = 90;
    QWidget mainWindow;
    mainWindow.resize(1000, 600);
    tavrix::Frm_intestazione header(test, &mainWindow);
    // The header is fitted in twips, so the 1000 by 600 pixel window size is converted with the
    // window's own scale.
    const tavrix::TwipsScale scale = tavrix::TwipsScale::For(&mainWindow);
    header.FitToMainWindow(scale.ToTwips(1000), scale.ToTwips(600));
    header.ShowShift("Shift(cm)=  42");
    mainWindow.show();
    // Processing events lets layout and painting finish before the widget is grabbed.
    app.processEvents();
    ok &= Save(header.grab(), out.filePath("header.png"));

    tavrix::frm_apertura splash;
    splash.show();
    app.processEvents();
    ok &= Save(splash.grab(), out.filePath("splash.png"));
    // The splash is closed before its timer can fire and hand over while the chronometer is drawn.
    splash.close();

    tavrix::QuietPrompts prompts;
    std::int64_t now = 0;
    // The clock lambda reads `now`, so the picture shows a fixed time: 83,400 ms after Start,
    // which the chronometer test reads as 01:23.4.
    tavrix::Frm_crono crono(prompts, [&now] { return now; });
    crono.show();
    crono.StartChronometer();
    now = 83'400;
    crono.Tick();
    app.processEvents();
    ok &= Save(crono.grab(), out.filePath("chronometer.png"));

    // The logo is written only when a second path is given.
    if (argc > 2)
        ok &= Save(tavrix::LogoPixmap(256), QString::fromLocal8Bit(argv[2]));
    return ok ? 0 : 1;
}

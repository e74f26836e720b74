// Pictures of the athlete history window on a folder, one a tab, for a look by eye:
//   tavrix_history_screenshot FOLDER OUTPUT_PREFIX [EXERCISE [TARGET]]
//   (writes PREFIX-sets.png, -trend, -profile, -readiness; EXERCISE for the profile and the
//   readiness, TARGET a velocity or zone for the profile);
//   and the profile exported at 1600 x 1000 as PREFIX-profile-export.png

#include <qcustomplot.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

#include "graphs/kit/plot_picture.h"
#include "history/athlete_history_window.h"
#include "history/history_export.h"
#include "history/history_plots.h"
#include "support/quiet_prompts.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: %s FOLDER OUTPUT_PREFIX [EXERCISE [TARGET]]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QTemporaryDir settingsDir;
    QSettings settings(settingsDir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    tavrix::QuietPrompts prompts;
    tavrix::AthleteHistoryWindow window(QString(), settings, prompts);
    window.resize(1100, 720);
    window.show();
    window.ShowAthlete(QString::fromLocal8Bit(argv[1]));
    if (argc >= 4) {
        for (const char* name : {"cmbProfileExercise", "cmbReadinessExercise"})
            window.findChild<QComboBox*>(QLatin1String(name))
                ->setCurrentText(QString::fromLocal8Bit(argv[3]));
    }
    if (argc >= 5)
        window.findChild<QLineEdit*>(QStringLiteral("edtTarget"))
            ->setText(QString::fromLocal8Bit(argv[4]));
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tabs"));
    const char* names[] = {"sets", "trend", "profile", "readiness"};
    for (int i = 0; i < 4; ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        window.grab().save(QStringLiteral("%1-%2.png")
                               .arg(QString::fromLocal8Bit(argv[2]), QLatin1String(names[i])));
    }
    // The profile as its export draws it, larger than on the screen.
    auto* profile = window.findChild<QCustomPlot*>(QStringLiteral("profilePlot"));
    const QString title =
        tavrix::PlotTitle(QStringLiteral("Load-velocity profile"),
                          QFileInfo(QString::fromLocal8Bit(argv[1])).fileName(),
                          QString::fromLatin1(window.shownProfile().exercise.c_str()),
                          window.shownSets()) +
        QLatin1Char('\n') + tavrix::ProfileSummary(window.shownProfile(), tavrix::TextLocale::C());
    tavrix::kit::SavePlotPicture(
        *profile, QStringLiteral("%1-profile-export.png").arg(QString::fromLocal8Bit(argv[2])),
        tavrix::kit::PictureKind::Png, {1600, 1000}, title);
    return 0;
}

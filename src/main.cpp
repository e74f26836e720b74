// Tavrix: measures how fast a load is lifted, repetition by repetition.

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "shell/application.h"
#include "tavrix/version.h"

// The QApplication is built before the parser, because `parser.process(qapp)` needs it and the
// names and version set on it are what `--help` and `--version` print.
int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrix"));
    QApplication::setOrganizationName(QStringLiteral("Tavrix"));
    QApplication::setApplicationVersion(QString::fromLatin1(tavrix::kVersionText));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velocity-based strength training with the DAQ board."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Program folder: set-ups, teams, athletes and their files "
                       "(default $TAVRIX_DATA_DIR or ~/.local/share/Tavrix)."),
        QStringLiteral("DIR"));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Serial port of the board for this run, e.g. ttyUSB0 or a path."),
        QStringLiteral("NAME"));
    const QCommandLineOption noSplash(
        QStringLiteral("no-splash"),
        QStringLiteral("Start without the splash window, with the last confirmed set-up."));
    parser.addOptions({dataDir, port, noSplash});
    // `--help` and `--version` print their text and end the program here, and so does an unknown
    // option, with an error, before any window exists.
    parser.process(qapp);

    tavrix::ProgramOptions options;
    // An empty value, when the option is absent, makes Application fall back to $TAVRIX_DATA_DIR
    // or the standard data folder.
    options.dataDir = parser.value(dataDir);
    // An empty port lets the serial fallback probe the stored port and remember what it finds.
    options.port = parser.value(port);
    options.splash = !parser.isSet(noSplash);

    tavrix::Application application(options);
    // Main starts the USB or serial probe and shows either the splash or the main window; `exec`
    // then runs the event loop until the program quits.
    application.Main();
    return QApplication::exec();
}

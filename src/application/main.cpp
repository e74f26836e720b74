// Tavrix: measures how fast a load is lifted, repetition by repetition.

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <cstdio>
#include <memory>

#include "application/application.h"
#include "application/command_line.h"
#include "application/console_prompts.h"
#include "application/unattended_set.h"
#include "tavrix/version.h"
#include "ui_base/artwork.h"

namespace {

void NameTheApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Tavrix"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrix"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(tavrix::kVersionText));
}

}  // namespace

int main(int argc, char** argv) {
    // The command line is read before the windowing system is opened: --help and --version
    // answer where there is no display.
    const auto answer = [](const tavrix::CommandLineOutcome& outcome) {
        std::fputs(qPrintable(outcome.text), outcome.exitCode == 0 ? stdout : stderr);
        return outcome.exitCode;
    };
    {
        QCoreApplication core(argc, argv);
        NameTheApplication();
        if (const auto early = tavrix::AnswerBeforeWindows(QCoreApplication::arguments()))
            return answer(*early);
    }

    QApplication qapp(argc, argv);
    NameTheApplication();
    tavrix::ProgramOptions options;
    const tavrix::CommandLineOutcome outcome =
        tavrix::ParseCommandLine(QCoreApplication::arguments(), options);
    if (!outcome.run)
        return answer(outcome);
    // The desktop knows the program by its entry's name; the icon installed with it, or our
    // own drawing where it is not installed.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavrix.Tavrix"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("org.tavrix.Tavrix"), QIcon(tavrix::LogoPixmap(256))));

    if (outcome.unattendedSet.isEmpty()) {
        tavrix::Application application(options);
        application.Main();
        return QApplication::exec();
    }

    // Nobody answers questions in an unattended set: they go to the terminal.
    QDir().mkpath(outcome.unattendedSet);
    tavrix::ConsolePrompts prompts;
    tavrix::Application::Seams seams;
    seams.prompts = &prompts;
    tavrix::Application application(options, std::move(seams));
    tavrix::UnattendedSetPlan plan;
    plan.screenshot = QDir(outcome.unattendedSet).absoluteFilePath(QStringLiteral("tavrix.png"));
    tavrix::UnattendedSet set(application, plan);
    QObject::connect(
        &application, &tavrix::Application::started, &set,
        [&application, &set] {
            application.MainWindow().resize(1200, 800);  // the picture at the program's own size
            set.Begin();
        },
        Qt::QueuedConnection);  // inside the event loop, which a quick end must be able to quit
    QObject::connect(&set, &tavrix::UnattendedSet::finished, &qapp,
                     [](int code) { QCoreApplication::exit(code); });
    application.Main();
    return QApplication::exec();
}

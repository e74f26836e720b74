/*
 * Finds and starts a calculator program without waiting for it. CalculatorCommand takes the
 * command from the setting or else from the first known calculator on PATH, and StartCalculator
 * splits it into a program and its arguments. When that fails, RunCalculator explains why, lets
 * the user pick an executable, stores it quoted in the setting and tries once more.
 */
#include "application/calculator.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace tavrix {

// A setting made only of blanks counts as unset; otherwise the trimmed value is returned as a
// whole command line, without checking that it exists.
QString CalculatorCommand(const QSettings& settings) {
    const QString configured = settings.value(QLatin1String(kCalculatorSetting)).toString();
    if (!configured.trimmed().isEmpty())
        return configured.trimmed();
    // The first name found in this order wins, so with only kcalc and xcalc installed the full
    // path of kcalc is returned.
    for (const char* name :
         {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

bool StartCalculator(const QSettings& settings) {
    // An empty command splits into no words, so false is returned without starting anything.
    QStringList words = QProcess::splitCommand(CalculatorCommand(settings));
    if (words.isEmpty())
        return false;
    const QString program = words.takeFirst();
    return QProcess::startDetached(program, words);
}

QString CalculatorNotStarted(const QSettings& settings) {
    const QString command = CalculatorCommand(settings);
    const QString first =
        command.isEmpty()
            ? QStringLiteral("No calculator program was found.")
            : QStringLiteral("The calculator \"%1\" could not be started.").arg(command);
    return first + QStringLiteral(
                       "\n\nChoose the calculator program in the next window; it is kept for "
                       "the next time as the setting %1 in %2.")
                       .arg(QLatin1String(kCalculatorSetting), settings.fileName());
}

bool RunCalculator(QSettings& settings, Prompts& prompts) {
    if (StartCalculator(settings))
        return true;
    prompts.Message(CalculatorNotStarted(settings), MessageIcon::Exclamation);
    FileDialogRequest request;
    request.title = QStringLiteral("Choose the calculator program");
    request.folder = QStringLiteral("/usr/bin");
    const auto chosen = prompts.OpenFileName(request);
    if (!chosen || chosen->isEmpty())
        return false;
    const QFileInfo program(*chosen);
    if (!program.isFile() || !program.isExecutable()) {
        prompts.Message(QStringLiteral("\"%1\" is not a program that can be run.").arg(*chosen),
                        MessageIcon::Exclamation);
        return false;
    }
    // The setting is a command line: quotes keep a path with blanks one word.
    QString command = program.absoluteFilePath();
    // Inside a quoted word a literal quote is written as three quotes, so for example /opt/my calc
    // is stored as "/opt/my calc" and splits back into that one path.
    command.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    settings.setValue(QLatin1String(kCalculatorSetting),
                      QLatin1Char('"') + command + QLatin1Char('"'));
    if (StartCalculator(settings))
        return true;
    prompts.Message(QStringLiteral("The calculator \"%1\" could not be started.")
                        .arg(program.absoluteFilePath()),
                    MessageIcon::Exclamation);
    return false;
}

}  // namespace tavrix

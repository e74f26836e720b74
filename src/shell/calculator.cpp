/*
 * Finds and launches a calculator program, and builds the message shown when that fails.
 * CalculatorCommand is the single source of the command: a non-blank configured value wins,
 * otherwise the first calculator from a fixed list that is found on PATH. StartCalculator and
 * CalculatorNotStarted each call it again, so both see the same command only while the settings
 * and PATH stay unchanged.
 */
#include "shell/calculator.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace tavrix {

QString CalculatorCommand(const QSettings& settings) {
    const QString configured = settings.value(QLatin1String(kCalculatorSetting)).toString();
    // A value made only of whitespace counts as unset, so a blank entry falls through to the PATH
    // search.
    if (!configured.trimmed().isEmpty())
        return configured.trimmed();
    for (const char* name :
         {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

bool StartCalculator(const QSettings& settings) {
    // splitCommand keeps quoted words whole, so a configured path containing spaces must be
    // quoted. The first word is the program and the rest are its arguments.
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
                       "\n\nThe setting %1 chooses the calculator's command: in %2 "
                       "write, for example,\n\n[Tools]\nCalculator=gnome-calculator")
                       .arg(QLatin1String(kCalculatorSetting), settings.fileName());
}

}  // namespace tavrix

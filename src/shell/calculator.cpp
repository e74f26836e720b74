#include "shell/calculator.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace tavrix {

QString CalculatorCommand(const QSettings& settings) {
    const QString configured = settings.value(QLatin1String(kCalculatorSetting)).toString();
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
    QStringList words = QProcess::splitCommand(CalculatorCommand(settings));
    if (words.isEmpty())
        return false;
    const QString program = words.takeFirst();
    return QProcess::startDetached(program, words);
}

}  // namespace tavrix

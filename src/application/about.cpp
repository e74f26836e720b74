/*
 * Builds the about box's text from one fixed template, filling in the version caption, the running
 * Qt version, and the data folder and settings file paths.
 */
#include "application/about.h"

#include <QDir>
#include <QtGlobal>

#include "tavrix/version.h"

namespace tavrix {

// Both paths come out with the platform's native separators.
QString AboutText(const QString& dataFolder, const QString& settingsFile) {
    // The multi-argument arg() fills %1 to %4 in one pass, so a "%2" inside a path is left as
    // written rather than replaced.
    return QStringLiteral(
               "%1\n"
               "Velocity-based strength training with a data-acquisition board.\n\n"
               "Free software under the GNU General Public License, version 3 or later, "
               "without any warranty. Built on Qt %2 and QCustomPlot.\n\n"
               "Data folder (set-ups, teams, athletes and their files):\n%3\n\n"
               "Settings:\n%4")
        .arg(QString::fromStdString(VersionCaption()), QString::fromLatin1(qVersion()),
             QDir::toNativeSeparators(dataFolder), QDir::toNativeSeparators(settingsFile));
}

}  // namespace tavrix

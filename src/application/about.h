#pragma once

// What "? > Info about..." tells: the version, the licence and where the program keeps its files.

#include <QString>

namespace tavrix {

// The text of the about box, naming the data folder and the settings file in use.
QString AboutText(const QString& dataFolder, const QString& settingsFile);

}  // namespace tavrix

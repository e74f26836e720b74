#pragma once

// The main window's size and place between runs. A first run, or a stored place no screen
// shows any more, gets the preferred size cut to the screen's free area, centred on it.

#include <QSettings>
#include <QSize>
#include <QWidget>

namespace tavrix {

inline constexpr const char* kMainWindowGeometrySetting = "MainWindow/Geometry";

void RestoreWindowGeometry(QWidget& window, const QSettings& settings, QSize preferred);
void SaveWindowGeometry(const QWidget& window, QSettings& settings);

// `preferred` cut to `available` less a margin for the window's frame, centred in it.
QRect FirstPlacement(QSize preferred, const QRect& available);

}  // namespace tavrix

/*
 * Keeps the main window's size and place in one QSettings key, as the bytes QWidget::saveGeometry
 * produces. When nothing is stored, or restoreGeometry rejects what is, the window gets
 * FirstPlacement on the available area of its screen. If there is no screen at all, it is only
 * resized.
 */
#include "main_window/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace tavrix {

namespace {

// Room left for the title bar and borders the window manager adds around the window.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

}  // namespace

QRect FirstPlacement(QSize preferred, const QRect& available) {
    // The max with 1 keeps the size positive on a tiny screen. With 1366×768 available and
    // 1200×800 preferred, the room is 1350×720 and the window is 1200×720, centred.
    const QSize room(std::max(1, available.width() - kFrameWidth),
                     std::max(1, available.height() - kFrameHeight));
    QRect placed(QPoint(), preferred.boundedTo(room));
    placed.moveCenter(available.center());
    return placed;
}

void RestoreWindowGeometry(QWidget& window, const QSettings& settings, QSize preferred) {
    const QByteArray stored =
        settings.value(QLatin1String(kMainWindowGeometrySetting)).toByteArray();
    // restoreGeometry returns false for bytes it cannot use, and such bytes fall through to a
    // fresh placement.
    if (!stored.isEmpty() && window.restoreGeometry(stored))
        return;
    // A window may not yet have a screen, so the primary screen stands in; with neither, only the
    // size is set and the position is left to the window system.
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window.resize(preferred);
        return;
    }
    window.setGeometry(FirstPlacement(preferred, screen->availableGeometry()));
}

void SaveWindowGeometry(const QWidget& window, QSettings& settings) {
    settings.setValue(QLatin1String(kMainWindowGeometrySetting), window.saveGeometry());
}

}  // namespace tavrix

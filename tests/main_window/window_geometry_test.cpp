/*
 * Checks how a window's first placement is computed from a preferred size and a free screen area.
 * It also checks how RestoreWindowGeometry and SaveWindowGeometry carry a window's geometry
 * through QSettings to the next run, and that restoring falls back to the first placement when
 * nothing usable is stored.
 */
#include "main_window/window_geometry.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

namespace tavrix {
namespace {

// A preferred size that fits is kept. Otherwise each side that is too long is cut below the area:
// in 1024 by 768, width 1200 becomes 1008 (16 less) and height 800 becomes 720 (48 less). In 1366
// by 741, only the height is cut: 741 - 48 = 693.
TEST(WindowGeometry, FirstPlacementFitsTheFreeAreaAndIsCentred) {
    const struct {
        QSize preferred;
        QRect available;
        QSize expected;
    } cases[] = {
        {{1200, 800}, {0, 0, 1920, 1080}, {1200, 800}},
        {{1200, 800}, {0, 0, 1024, 768}, {1008, 720}},      // both sides cut, the frame spared
        {{1200, 800}, {0, 27, 1366, 741}, {1200, 693}},     // below a top panel
        {{1200, 800}, {1920, 0, 1280, 1024}, {1200, 800}},  // a second screen on the right
    };
    for (const auto& c : cases) {
        const QRect placed = FirstPlacement(c.preferred, c.available);
        SCOPED_TRACE(c.available.width());
        EXPECT_EQ(placed.size(), c.expected);
        EXPECT_TRUE(c.available.contains(placed));
        // Centring allows one pixel of rounding on each axis.
        EXPECT_LE(std::abs(placed.center().x() - c.available.center().x()), 1);
        EXPECT_LE(std::abs(placed.center().y() - c.available.center().y()), 1);
    }
}

TEST(WindowGeometry, SizeAndPlaceComeBackOnTheNextRun) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    QWidget first;
    RestoreWindowGeometry(first, settings, QSize(1200, 800));
    // With an empty store, the first placement on the primary screen's free area is used.
    EXPECT_EQ(first.geometry(), FirstPlacement(QSize(1200, 800), screen));
    const QRect chosen(screen.left() + 30, screen.top() + 40, 500, 350);
    first.setGeometry(chosen);
    SaveWindowGeometry(first, settings);

    QWidget next;
    RestoreWindowGeometry(next, settings, QSize(1200, 800));
    EXPECT_EQ(next.geometry(), chosen);
}

TEST(WindowGeometry, ADamagedStoreGivesTheFirstPlacement) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    // Bytes under the geometry key that are not a geometry are not applied; restoring falls back
    // to the first placement.
    settings.setValue(kMainWindowGeometrySetting, QByteArray("not a geometry"));
    QWidget window;
    RestoreWindowGeometry(window, settings, QSize(640, 480));
    EXPECT_EQ(
        window.geometry(),
        FirstPlacement(QSize(640, 480), QGuiApplication::primaryScreen()->availableGeometry()));
}

}  // namespace
}  // namespace tavrix

/*
 * Turns twips into pixels at a screen's logical dpi, taken from the widget's screen, else the
 * primary screen, else 96.
 */
#include "ui_base/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tavrix {

TwipsScale TwipsScale::For(const QWidget* widget) {
    const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return TwipsScale(screen != nullptr ? screen->logicalDotsPerInch() : 96.0);
}

int TwipsScale::ToPixels(double twips) const {
    return static_cast<int>(std::lround(twips * dpi_ / kTwipsPerInch));
}

QRect TwipsScale::ToPixels(double left, double top, double width, double height) const {
    const int x = ToPixels(left);
    const int y = ToPixels(top);
    // Width is the rounded right edge minus the rounded left: at 96 dpi, left 10 and width 10
    // twips give x 1 and width 0.
    const int w = std::max(0, ToPixels(left + std::max(0.0, width)) - x);
    const int h = std::max(0, ToPixels(top + std::max(0.0, height)) - y);
    return QRect(x, y, w, h);
}

}  // namespace tavrix

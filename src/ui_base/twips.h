#pragma once

// Window layouts are reckoned in twips, 1440 to the inch, so they keep their proportions on
// any screen: 15 twips make a pixel at 96 dpi. The scale follows the screen's logical dpi.

#include <QRect>

class QWidget;

namespace tavrix {

inline constexpr double kTwipsPerInch = 1440.0;

class TwipsScale {
  public:
    explicit TwipsScale(double logicalDpi = 96.0) : dpi_(logicalDpi > 0 ? logicalDpi : 96.0) {}

    // The scale of the screen the widget is on; the primary screen's without a widget or
    // before the widget is placed on a screen.
    static TwipsScale For(const QWidget* widget = nullptr);

    double dpi() const { return dpi_; }

    int ToPixels(double twips) const;
    double ToTwips(int pixels) const { return pixels * kTwipsPerInch / dpi_; }

    // A rectangle given in twips, with its edges rounded to pixels one by one, so controls
    // laid edge to edge in twips stay edge to edge in pixels. A negative width or height
    // becomes zero.
    QRect ToPixels(double left, double top, double width, double height) const;

  private:
    double dpi_;
};

}  // namespace tavrix

#pragma once

// The program's own pictures, drawn in code so they stay sharp at any size and need no
// image files: the logo (a speed gauge with its three coloured bands over a barbell) and the
// icon of the configure button (three sliders).

#include <QIcon>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace tavrix {

void DrawLogo(QPainter& painter, const QRectF& area);
QPixmap LogoPixmap(int side, qreal devicePixelRatio = 1.0);

void DrawConfigureGlyph(QPainter& painter, const QRectF& area);
QIcon ConfigureIcon();

}  // namespace tavrix

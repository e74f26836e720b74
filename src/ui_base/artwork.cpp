/*
 * Paints the logo and the configure glyph with QPainter. Every size is a fraction of the side of
 * the largest square centred in the given area, so the shapes keep their proportions at any size.
 * DrawLogo layers a rounded background, a three-band gauge arc, tick marks, a needle with its hub
 * and a barbell. LogoPixmap and ConfigureIcon render into transparent pixmaps. The two public
 * drawing functions save and restore the painter, so the caller's pen, brush and hints are left as
 * they were.
 */
#include "ui_base/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace tavrix {

namespace {

// The colours of the speed bands: below, inside and above the target band.
const QColor kBelow(214, 48, 49);
const QColor kInside(46, 184, 92);
const QColor kAbove(240, 200, 40);

// A point on a circle, angle in degrees counter-clockwise from three o'clock.
QPointF OnCircle(const QPointF& centre, qreal radius, qreal degrees) {
    // The sine is negated because Qt's y axis grows downwards; 90 degrees gives the point straight
    // above the centre.
    const qreal a = degrees * M_PI / 180.0;
    return centre + QPointF(radius * std::cos(a), -radius * std::sin(a));
}

// All sizes here are fractions of the rectangle's width u. The bar spans the full width, with an
// outer plate centred 0.40u from the middle and a smaller inner plate at 0.32u on each side.
void DrawBarbell(QPainter& p, const QRectF& r) {
    const qreal u = r.width();
    const QPointF c = r.center();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(205, 212, 222));
    p.drawRoundedRect(QRectF(r.left(), c.y() - u * 0.018, u, u * 0.036), u * 0.01, u * 0.01);
    const QColor plate(235, 240, 246);
    const QColor plateEdge(120, 132, 150);
    p.setPen(QPen(plateEdge, u * 0.008));
    p.setBrush(plate);
    for (int side : {-1, 1}) {
        const qreal outer = c.x() + side * u * 0.40;
        const qreal inner = c.x() + side * u * 0.32;
        p.drawRoundedRect(QRectF(outer - u * 0.035, c.y() - u * 0.16, u * 0.07, u * 0.32), u * 0.02,
                          u * 0.02);
        p.drawRoundedRect(QRectF(inner - u * 0.03, c.y() - u * 0.12, u * 0.06, u * 0.24), u * 0.02,
                          u * 0.02);
    }
}

}  // namespace

void DrawLogo(QPainter& p, const QRectF& area) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(area.width(), area.height());
    // r is the square of side "side", centred in area.
    const QRectF r(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side));

    QLinearGradient background(r.topLeft(), r.bottomLeft());
    background.setColorAt(0, QColor(36, 72, 128));
    background.setColorAt(1, QColor(12, 28, 58));
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(r, side * 0.16, side * 0.16);

    // The gauge: a 240-degree arc split into the three bands.
    const QPointF centre(r.center().x(), r.top() + side * 0.43);
    const qreal radius = side * 0.31;
    const QRectF arcBox(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    // Flat caps let neighbouring bands meet end to end without overlapping.
    QPen band(Qt::SolidPattern, side * 0.085, Qt::SolidLine, Qt::FlatCap);
    const struct {
        QColor colour;
        qreal from, span;
    } bands[] = {{kBelow, 210, -80}, {kInside, 130, -80}, {kAbove, 50, -80}};
    for (const auto& b : bands) {
        band.setColor(b.colour);
        p.setPen(band);
        // drawArc takes angles in sixteenths of a degree, so 210 becomes 3360.
        p.drawArc(arcBox, static_cast<int>(b.from * 16), static_cast<int>(b.span * 16));
    }
    // Tick marks between the bands.
    p.setPen(QPen(QColor(12, 28, 58), side * 0.012));
    // The ticks reach 0.05 side beyond the arc radius on each side. The band is 0.085 side wide,
    // so the ticks overhang each band edge slightly.
    for (qreal a : {130.0, 50.0})
        p.drawLine(OnCircle(centre, radius - side * 0.05, a),
                   OnCircle(centre, radius + side * 0.05, a));

    // The needle, in the green band.
    const qreal needle = 100;
    QPainterPath path;
    // The triangle's tip lies at 0.92 radius. Its base points lie 90 degrees either side of the
    // needle on a small circle, so the base is perpendicular to the needle through the centre.
    path.moveTo(OnCircle(centre, radius * 0.92, needle));
    path.lineTo(OnCircle(centre, side * 0.035, needle + 90));
    path.lineTo(OnCircle(centre, side * 0.035, needle - 90));
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(path);
    QRadialGradient hub(centre, side * 0.06);
    hub.setColorAt(0, Qt::white);
    hub.setColorAt(1, QColor(170, 180, 196));
    p.setBrush(hub);
    // The hub is drawn after the needle so it covers the needle's base.
    p.drawEllipse(centre, side * 0.055, side * 0.055);

    DrawBarbell(p, QRectF(r.left() + side * 0.08, r.top() + side * 0.70, side * 0.84, side * 0.24));
    p.restore();
}

QPixmap LogoPixmap(int side, qreal devicePixelRatio) {
    // Sizes are in device pixels; for example, side 32 at ratio 1.5 gives a 48-pixel pixmap that
    // lays out as 32 logical pixels.
    const int pixels = static_cast<int>(std::lround(side * devicePixelRatio));
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap's ratio is changed and the pixmap is
        // returned.
        QPainter p(&pixmap);
        DrawLogo(p, QRectF(0, 0, pixels, pixels));
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

void DrawConfigureGlyph(QPainter& p, const QRectF& area) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(area.width(), area.height());
    const QRectF r(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    // These are the horizontal positions of the three knobs as fractions of side. The rows sit at
    // 0.22, 0.50 and 0.78.
    const qreal knobs[] = {0.30, 0.68, 0.45};
    for (int i = 0; i < 3; ++i) {
        const qreal y = r.top() + side * (0.22 + 0.28 * i);
        p.setPen(QPen(QColor(70, 78, 92), side * 0.08, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.left() + side * 0.10, y), QPointF(r.right() - side * 0.10, y));
        const QPointF knob(r.left() + side * knobs[i], y);
        p.setPen(QPen(QColor(12, 28, 58), side * 0.04));
        p.setBrush(QColor(54, 110, 200));
        p.drawEllipse(knob, side * 0.11, side * 0.11);
    }
    p.restore();
}

QIcon ConfigureIcon() {
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 96, 128}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        DrawConfigureGlyph(p, QRectF(0, 0, side, side));
        // Painting is ended before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace tavrix

/*
 * Draws the command panel's six button pictures with QPainter, each into a transparent square
 * pixmap. Each drawing function works in a fixed 64×64 space. PanelPixmap scales the painter by
 * side/64, so any size shows the same picture, with pens and shapes growing in proportion. All
 * pictures share one dark ink colour and one blue accent, and the disk, bin and calculator share a
 * light grey fill.
 */
#include "main_window/panel_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tavrix {

namespace {

const QColor kInk(40, 52, 70);
const QColor kAccent(30, 120, 200);

void DiskDrive(QPainter& p) {
    p.setPen(QPen(kInk, 3));
    p.setBrush(QColor(210, 215, 225));
    p.drawRoundedRect(QRectF(8, 18, 48, 30), 4, 4);
    p.setBrush(kInk);
    p.drawRect(QRectF(14, 30, 26, 5));
    p.setBrush(QColor(60, 200, 90));
    // The small green dot at the lower right of the drive's body.
    p.drawEllipse(QPointF(48, 40), 3, 3);
}

void WasteBin(QPainter& p) {
    p.setPen(QPen(kInk, 3));
    p.setBrush(QColor(210, 215, 225));
    QPainterPath body;
    body.moveTo(16, 20);
    body.lineTo(48, 20);
    body.lineTo(44, 56);
    body.lineTo(20, 56);
    body.closeSubpath();
    p.drawPath(body);
    p.drawLine(QPointF(12, 16), QPointF(52, 16));
    p.drawLine(QPointF(26, 10), QPointF(38, 10));
    // Three vertical lines run down the inside of the bin's body, which narrows from 32 units wide
    // at the top to 24 at the bottom.
    for (double x : {26.0, 32.0, 38.0})
        p.drawLine(QPointF(x, 26), QPointF(x, 50));
}

void Chart(QPainter& p) {
    p.setPen(QPen(kInk, 3));
    p.drawLine(QPointF(10, 8), QPointF(10, 54));
    p.drawLine(QPointF(10, 54), QPointF(56, 54));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    // Each bar stands on y = 52, just above the axis at 54, and its top is 52 minus its height;
    // the fourth bar spans x = 46 to 53 and y = 14 to 52.
    const double heights[] = {18, 30, 24, 38};
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(16 + 10 * i, 52 - heights[i], 7, heights[i]));
}

void SineWave(QPainter& p) {
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(6, 32), QPointF(58, 32));
    QPainterPath wave;
    // Fifty-three points from x = 6 to 58 trace one full period. Screen y grows downward, so the
    // wave rises first: at i = 13, a quarter period, y = 32 − 18 = 14.
    for (int i = 0; i <= 52; ++i) {
        const double x = 6 + i, y = 32 - 18 * std::sin(i / 52.0 * 2 * M_PI);
        // The first point opens the path, and each later one extends it.
        i == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
    }
    p.setPen(QPen(kAccent, 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
}

void Clock(QPainter& p) {
    p.setPen(QPen(kInk, 3));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 34), 22, 22);
    p.drawLine(QPointF(32, 34), QPointF(32, 20));
    p.drawLine(QPointF(32, 34), QPointF(42, 38));
    // The short bar and stem above the face form the stopwatch's crown.
    p.drawLine(QPointF(26, 8), QPointF(38, 8));
    p.drawLine(QPointF(32, 8), QPointF(32, 12));
}

void Calculator(QPainter& p) {
    p.setPen(QPen(kInk, 3));
    p.setBrush(QColor(210, 215, 225));
    p.drawRoundedRect(QRectF(14, 6, 36, 52), 4, 4);
    p.setBrush(QColor(190, 230, 190));
    p.drawRect(QRectF(19, 11, 26, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // The grid is 3 by 3 keys with a column pitch of 9.5 and a row pitch of 9; the last key covers
    // x 38–44 and y 45–51, inside the body's 14–50 by 6–58.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            p.drawRect(QRectF(19 + 9.5 * c, 27 + 9 * r, 6, 6));
    }
}

}  // namespace

QPixmap PanelPixmap(PanelPicture picture, int side) {
    // The transparent fill lets the button's own background show around the shapes.
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // For side = 32 the factor is 0.5, so a 3-unit pen draws 1.5 pixels wide.
    p.scale(side / 64.0, side / 64.0);
    // The switch has no default, so a value outside the enum leaves the pixmap empty and
    // transparent.
    switch (picture) {
        case PanelPicture::DiskDrive:
            DiskDrive(p);
            break;
        case PanelPicture::WasteBin:
            WasteBin(p);
            break;
        case PanelPicture::Chart:
            Chart(p);
            break;
        case PanelPicture::SineWave:
            SineWave(p);
            break;
        case PanelPicture::Clock:
            Clock(p);
            break;
        case PanelPicture::Calculator:
            Calculator(p);
            break;
    }
    return pixmap;
}

}  // namespace tavrix

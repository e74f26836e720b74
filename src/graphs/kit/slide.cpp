/*
 * Draws a vertical gauge: an optional bold caption, tick labels on the left, a dark rounded trough
 * filled from the bottom up to value_, a triangle pointer at the value and red marks for named
 * value pairs. geometry() lays out caption and track from the current font and widget size;
 * toPixel maps a value onto the track, and moveByUser is its inverse. While interactive_ is set, a
 * left-button press or drag sets the value and emits pointerValueChanged.
 */
#include "graphs/kit/slide.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "graphs/kit/axis_ticks.h"

namespace tavrix::kit {

namespace {
constexpr int kMargin = 6;
constexpr int kTrackWidth = 22;
const QColor kMarkColor(200, 0, 0);
}  // namespace

Slide::Slide(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void Slide::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void Slide::setValue(double value) {
    value_ = value;
    update();
}

bool Slide::setAxisRange(double minimum, double maximum) {
    // A rejected range leaves the old one and returns false; accepting only finite minimum <
    // maximum keeps the divisor in toPixel and moveByUser positive.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(minimum < maximum)) {
        return false;
    }
    minimum_ = minimum;
    maximum_ = maximum;
    update();
    return true;
}

// Pairs are numbered from 1, so the count after appending is the new pair's number.
int Slide::addValuePair(const QString& name, double value) {
    pairs_.append({name, value});
    update();
    return valuePairCount();
}

Slide::ValuePair Slide::valuePair(int pair) const {
    // Numbers start at 1; 0 or anything above the count throws.
    if (pair < 1 || pair > valuePairCount()) {
        throw std::out_of_range("no such value pair: " + std::to_string(pair));
    }
    return pairs_[pair - 1];
}

void Slide::setValuePairValue(int pair, double value) {
    if (pair < 1 || pair > valuePairCount()) {
        throw std::out_of_range("no such value pair: " + std::to_string(pair));
    }
    pairs_[pair - 1].value = value;
    update();
}

void Slide::setPointerColor(const QColor& color) {
    pointerColor_ = color;
    update();
}

QSize Slide::sizeHint() const {
    return {110, 300};
}

QSize Slide::minimumSizeHint() const {
    return {70, 100};
}

Slide::Geometry Slide::geometry() const {
    const QFontMetrics fm(font());
    // Room for two lines of caption text plus 4 pixels.
    const int captionHeight = caption_.isEmpty() ? 0 : fm.height() * 2 + 4;
    const QRect caption(kMargin, kMargin, width() - 2 * kMargin, captionHeight);
    // Scale labels take the left part, mark names the right part; the bar sits between.
    const int labelWidth = std::max(fm.horizontalAdvance(QString::number(maximum_, 'g', 6)),
                                    fm.horizontalAdvance(QString::number(minimum_, 'g', 6)));
    // The track starts after the wider end label plus 8, but no further than half the width minus
    // 20: width 110 and a 30-pixel label give min(44, 35) = 35.
    const int left = std::min(kMargin + labelWidth + 8, std::max(kMargin, width() / 2 - 20));
    // Half a text height above and below the track leaves room for the end tick labels, which are
    // centred on their ticks.
    const int top = caption.bottom() + fm.height() / 2 + 4;
    const int bottom = height() - kMargin - fm.height() / 2;
    // The track is never shorter than 10 pixels, however small the widget.
    return {caption, QRect(left, top, kTrackWidth, std::max(bottom - top, 10))};
}

double Slide::toPixel(double v, const QRect& track) const {
    // Out-of-range values are pinned to the track ends. With range 0..100 and a track at top 50,
    // height 200, bottom() is 249, so 25 maps to 250 - 0.25 * 200 = 200.
    const double f = std::clamp((v - minimum_) / (maximum_ - minimum_), 0.0, 1.0);
    return track.bottom() + 1 - f * track.height();
}

void Slide::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometry();
    const QFontMetrics fm(font());

    if (!caption_.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(g.caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption_);
        p.setFont(font());
    }

    // Scale.
    p.setPen(palette().color(QPalette::WindowText));
    // About one tick per 40 pixels of track, never fewer than 2 asked for.
    for (double t : axisTicks(minimum_, maximum_, std::max(2, g.track.height() / 40))) {
        const double y = toPixel(t, g.track);
        p.drawLine(QPointF(g.track.left() - 5, y), QPointF(g.track.left() - 1, y));
        const QString label = QString::number(t, 'g', 6);
        p.drawText(QRectF(0, y - fm.height() / 2.0, g.track.left() - 8, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, label);
    }

    // Bar: a dark trough filled up to the value.
    QPainterPath trough;
    trough.addRoundedRect(g.track, 4, 4);
    p.fillPath(trough, QColor(50, 50, 50));
    const double valueY = toPixel(value_, g.track);
    // Filled from the value down to the track's last row; the clip to the trough keeps its corners
    // rounded.
    QRectF fill(g.track.left(), valueY, g.track.width(), g.track.bottom() + 1 - valueY);
    p.save();
    p.setClipPath(trough);
    p.fillRect(fill, pointerColor_);
    p.restore();
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.drawPath(trough);

    // Pointer: a triangle beside the bar at the value.
    const double tipX = g.track.right() + 2;
    QPolygonF pointer{QPointF(tipX, valueY), QPointF(tipX + 9, valueY - 6),
                      QPointF(tipX + 9, valueY + 6)};
    p.setBrush(pointerColor_);
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.drawPolygon(pointer);

    // Marks at the value pairs, across the bar, with their names beyond the pointer.
    QFont small = font();
    // 85 % of the widget font but at least 6 points, which also covers a font sized in pixels,
    // whose point size reads negative.
    small.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.85));
    p.setFont(small);
    const QFontMetrics sm(small);
    for (const ValuePair& pair : pairs_) {
        const double y = toPixel(pair.value, g.track);
        p.setPen(QPen(kMarkColor, 2));
        p.drawLine(QPointF(g.track.left() - 3, y), QPointF(g.track.right() + 3, y));
        p.drawText(QRectF(tipX + 12, y - sm.height() / 2.0, width() - tipX - 12, sm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, pair.name);
    }
}

void Slide::moveByUser(int y) {
    const QRect track = geometry().track;
    // The inverse of toPixel: with the track above, y = 150 gives f = (250 - 150) / 200 = 0.5; a
    // press above or below the track pins the value to maximum or minimum.
    const double f = std::clamp((track.bottom() + 1.0 - y) / track.height(), 0.0, 1.0);
    const double v = minimum_ + f * (maximum_ - minimum_);
    // Only a real change repaints and emits, always for pointer 1.
    if (v != value_) {
        value_ = v;
        update();
        emit pointerValueChanged(1, v);
    }
}

void Slide::mousePressEvent(QMouseEvent* event) {
    if (interactive_ && event->button() == Qt::LeftButton) {
        moveByUser(qRound(event->position().y()));
        return;
    }
    // Other buttons, or any press while not interactive, go on to QWidget's handling.
    QWidget::mousePressEvent(event);
}

void Slide::mouseMoveEvent(QMouseEvent* event) {
    if (interactive_ && (event->buttons() & Qt::LeftButton)) {
        moveByUser(qRound(event->position().y()));
        return;
    }
    QWidget::mouseMoveEvent(event);
}

}  // namespace tavrix::kit

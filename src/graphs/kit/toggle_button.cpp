/*
 * Draws a checkable two-state button as a rounded panel with a bold caption at the top, a lamp or
 * picture in the middle and the current state's text at the bottom. Both fonts shrink through
 * FittingFont until their texts fit textWidth(). A user's click or space key runs nextCheckState,
 * which emits valueChanged after the base class has toggled the state. Presses of buttons other
 * than the left are accepted but not passed on, so their releases still reach mouseReleaseEvent
 * and are reported through mouseUp.
 */
#include "graphs/kit/toggle_button.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "graphs/kit/text_fit.h"

namespace tavrix::kit {

// Made checkable so QAbstractButton itself toggles the state on a left click or the space key.
ToggleButton::ToggleButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// setChecked does not pass through nextCheckState, so no valueChanged is emitted here.
void ToggleButton::setValue(bool value) {
    setChecked(value);
}

void ToggleButton::setCaption(const QString& caption) {
    caption_ = caption;
    setAccessibleName(caption);
    update();
}

void ToggleButton::setOnText(const QString& text) {
    onText_ = text;
    update();
}

void ToggleButton::setOffText(const QString& text) {
    offText_ = text;
    update();
}

void ToggleButton::setLamp(const QColor& litColor) {
    // Only the look changes: a picture set earlier stays stored and is shown again by a later
    // setPicture.
    look_ = Look::Lamp;
    lampColor_ = litColor;
    update();
}

void ToggleButton::setPicture(const QIcon& picture) {
    look_ = Look::Picture;
    picture_ = picture;
    update();
}

namespace {

// The frame's line and the rounded panel's margin on each side.
constexpr int kTextInset = 1 + 1 + 6;

}  // namespace

// For example, a width of 110 leaves 110 - 2 * 8 = 94 pixels; any width of 16 or less gives 0.
int ToggleButton::textWidth() const {
    return std::max(0, width() - 2 * kTextInset);
}

QFont ToggleButton::captionFont() const {
    QFont bold = font();
    bold.setBold(true);
    return FittingFont(bold, {caption_}, textWidth());
}

QFont ToggleButton::stateFont() const {
    // Fitted to both texts at once, so switching state never changes the state text's size.
    return FittingFont(font(), {onText_, offText_}, textWidth());
}

QSize ToggleButton::sizeHint() const {
    return {110, 90};
}

QSize ToggleButton::minimumSizeHint() const {
    return {50, 50};
}

// The base class toggles first, so isChecked() already holds the new state when it is emitted.
void ToggleButton::nextCheckState() {
    QAbstractButton::nextCheckState();
    emit valueChanged(isChecked());
}

void ToggleButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Taken, so the matching release comes here too and is reported.
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

// Emitted before the base handling, so a left release reports mouseUp before the click's
// valueChanged.
void ToggleButton::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseUp(event->button(), event->modifiers(), event->position().toPoint());
    // Non-left releases stop here, so only the left button can toggle the state.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void ToggleButton::drawLamp(QPainter& p, const QRectF& area) const {
    // The lamp is 80% of the shorter side, centred: an area of 94 x 41 gives a circle 32.8 across.
    const double d = std::min(area.width(), area.height()) * 0.8;
    const QRectF lamp(area.center().x() - d / 2, area.center().y() - d / 2, d, d);
    // When off, the core is the lit colour darkened by a factor of 3.8.
    const QColor core = value() ? lampColor_ : lampColor_.darker(380);
    // The gradient's centre sits up and left of the middle, giving the lamp a highlight.
    QRadialGradient glow(lamp.center() - QPointF(d * 0.15, d * 0.15), d * 0.6);
    glow.setColorAt(0, value() ? core.lighter(160) : core.lighter(130));
    glow.setColorAt(1, core);
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.setBrush(glow);
    p.drawEllipse(lamp);
}

void ToggleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Inset by 1.5 so the panel's outline, up to 2 px wide, stays inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // Drawn pressed in while held down as well as while on.
    const bool sunken = isDown() || value();

    // Panel: raised when off, pressed in when on or held.
    QLinearGradient face(frame.topLeft(), frame.bottomLeft());
    const QColor base = palette().color(QPalette::Button);
    face.setColorAt(0, sunken ? base.darker(125) : base.lighter(112));
    face.setColorAt(1, sunken ? base.darker(105) : base.darker(112));
    QPainterPath panel;
    panel.addRoundedRect(frame, 6, 6);
    p.fillPath(panel, face);
    p.setPen(QPen(hasFocus() ? palette().color(QPalette::Highlight) : QColor(90, 90, 90),
                  sunken ? 2 : 1));
    p.drawPath(panel);

    const QFont captionLook = captionFont();
    const QFont stateLook = stateFont();
    // One row height for both texts, the taller font's, so the caption and state rows match.
    const double line =
        std::max(QFontMetrics(captionLook).height(), QFontMetrics(stateLook).height());
    const QRectF inner = frame.adjusted(6, 4, -6, -4);
    // With no caption the row has zero height and the middle area takes its space.
    QRectF captionRect(inner.left(), inner.top(), inner.width(), caption_.isEmpty() ? 0 : line);
    const bool hasState = !onText_.isEmpty() || !offText_.isEmpty();
    QRectF stateRect(inner.left(), inner.bottom() - (hasState ? line : 0), inner.width(),
                     hasState ? line : 0);
    // The middle area lies between the two rows with a 3 px gap on each side. At 110 x 90 with a
    // row height of 16, inner runs from 5.5 to 84.5, so the middle starts at 24.5 and is 68.5 -
    // 21.5 - 6 = 41 high.
    QRectF middle(inner.left(), captionRect.bottom() + 3, inner.width(),
                  stateRect.top() - captionRect.bottom() - 6);

    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    if (!caption_.isEmpty()) {
        p.setFont(captionLook);
        // Elided as well, since even the smallest fitting font may still be too wide.
        p.drawText(
            captionRect, Qt::AlignCenter | Qt::TextSingleLine,
            QFontMetrics(captionLook).elidedText(caption_, Qt::ElideRight, int(inner.width())));
    }
    if (hasState) {
        p.setFont(stateLook);
        p.drawText(
            stateRect, Qt::AlignCenter | Qt::TextSingleLine,
            QFontMetrics(stateLook).elidedText(stateText(), Qt::ElideRight, int(inner.width())));
    }

    // An area 4 px high or less is left empty, with no lamp or picture.
    if (middle.height() > 4) {
        if (look_ == Look::Lamp) {
            drawLamp(p, middle);
        } else if (!picture_.isNull()) {
            const QSize fit = middle.size().toSize();
            const QPixmap pixmap = picture_.pixmap(fit, devicePixelRatio());
            // The size is taken in device-independent pixels, scaled to fit the area with its
            // aspect kept, then bounded to the pixmap's own size so a small bitmap is never
            // enlarged.
            const QSizeF size = (QSizeF(pixmap.size()) / pixmap.devicePixelRatio())
                                    .scaled(middle.size(), Qt::KeepAspectRatio)
                                    .boundedTo(QSizeF(pixmap.size()) / pixmap.devicePixelRatio());
            QRectF target(QPointF(0, 0), size);
            target.moveCenter(middle.center());
            // A checkable button that is off dims its picture to 75%.
            p.setOpacity(value() || !isCheckable() ? 1.0 : 0.75);
            p.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
            // Opacity is restored so later painting with this painter is not dimmed.
            p.setOpacity(1.0);
        }
    }
}

}  // namespace tavrix::kit

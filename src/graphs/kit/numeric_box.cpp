/*
 * Keeps the number in value_ and shows it with decimals_ places in the widget's locale; when
 * editing finishes the text is parsed back in that same locale, and valueChanged is emitted only
 * if the typed number differs from the stored one, so setValue never emits.
 */
#include "graphs/kit/numeric_box.h"

#include <algorithm>

#include <QDoubleValidator>

namespace tavrix::kit {

NumericBox::NumericBox(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignCenter);
    auto* validator = new QDoubleValidator(this);
    validator->setNotation(QDoubleValidator::StandardNotation);
    setValidator(validator);
    connect(this, &QLineEdit::editingFinished, this, &NumericBox::onEditingFinished);
    setColor(color_);
    showValue();
}

void NumericBox::setValue(double value) {
    value_ = value;
    showValue();
}

void NumericBox::setDecimals(int decimals) {
    // Clamped to 0..15: a negative count shows a whole number.
    decimals_ = std::clamp(decimals, 0, 15);
    showValue();
}

void NumericBox::setColor(const QColor& color) {
    color_ = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    // Relative luminance decides the digits' colour, so yellow gets black and dark red white.
    const double luminance =
        0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF();
    // Pure yellow gives 0.2126 + 0.7152 = 0.9278, above 0.4, so black digits; pure red gives
    // 0.2126, so white.
    pal.setColor(QPalette::Text, luminance > 0.4 ? Qt::black : Qt::white);
    setPalette(pal);
}

void NumericBox::showValue() {
    setText(locale().toString(value_, 'f', decimals_));
}

void NumericBox::onEditingFinished() {
    bool ok = false;
    const double typed = locale().toDouble(text(), &ok);
    // Text the locale cannot read is replaced by the stored value, so the box never keeps unparsed
    // typing.
    if (!ok) {
        showValue();
        return;
    }
    const bool changed = typed != value_;
    value_ = typed;
    showValue();
    if (changed) {
        emit valueChanged(typed);
    }
}

}  // namespace tavrix::kit

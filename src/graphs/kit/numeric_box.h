#pragma once

// A box showing one number, which the user may also type when the box is not read-only. Its
// colour fills the box; the digits turn black or white, whichever reads better on it.

#include <QColor>
#include <QLineEdit>

namespace tavrix::kit {

class NumericBox : public QLineEdit {
    Q_OBJECT

  public:
    explicit NumericBox(QWidget* parent = nullptr);

    double value() const { return value_; }
    // Setting the value from code raises no valueChanged.
    void setValue(double value);

    int decimals() const { return decimals_; }
    void setDecimals(int decimals);

    QColor color() const { return color_; }
    void setColor(const QColor& color);

  signals:
    // The user finished typing a new number.
    void valueChanged(double value);

  private:
    void showValue();
    void onEditingFinished();

    double value_ = 0;
    int decimals_ = 0;
    QColor color_ = Qt::white;
};

}  // namespace tavrix::kit

#pragma once

// A vertical bar gauge: a scale, a bar filled up to the value in the pointer's colour, and
// marks at the axis' value pairs (named values such as the limits of a band).

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace tavrix::kit {

class Slide : public QWidget {
    Q_OBJECT

  public:
    struct ValuePair {
        QString name;
        double value = 0;
    };

    explicit Slide(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    // Setting the value from code raises no pointerValueChanged. Values outside the axis are
    // kept and drawn at its end.
    double value() const { return value_; }
    void setValue(double value);

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    // Refused (false, nothing changes) unless both are finite and minimum < maximum.
    bool setAxisRange(double minimum, double maximum);

    // Value pairs are numbered from 1 in the order added.
    int addValuePair(const QString& name, double value);
    int valuePairCount() const { return static_cast<int>(pairs_.size()); }
    ValuePair valuePair(int pair) const;
    void setValuePairValue(int pair, double value);

    QColor pointerColor() const { return pointerColor_; }
    void setPointerColor(const QColor& color);

    // When interactive, pressing or dragging on the bar moves the pointer there.
    void setInteractive(bool interactive) { interactive_ = interactive; }
    bool interactive() const { return interactive_; }

    // Where the bar is drawn, and the height at which a value sits on it, in widget pixels.
    QRect barRect() const { return geometry().track; }
    double valueToPixel(double value) const { return toPixel(value, barRect()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    // Only for the user's moves; pointer is always 1 (the bar has one pointer).
    void pointerValueChanged(int pointer, double value);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    struct Geometry {
        QRect caption;
        QRect track;  // the bar itself
    };
    Geometry geometry() const;
    double toPixel(double v, const QRect& track) const;
    void moveByUser(int y);

    QString caption_;
    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 10;
    QList<ValuePair> pairs_;
    QColor pointerColor_ = QColor(0, 160, 255);
    bool interactive_ = false;
};

}  // namespace tavrix::kit

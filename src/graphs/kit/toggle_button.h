#pragma once

// A big two-state button: a caption at the top, a lamp or a picture in the middle, and the text
// of its state (the on or the off text) at the bottom.
//
// value() is the state. valueChanged is raised only when the user changes it (a click, or the
// space key); setting the value from code raises nothing. mouseUp reports every button release,
// the right button's included.

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QString>

namespace tavrix::kit {

class ToggleButton : public QAbstractButton {
    Q_OBJECT

  public:
    enum class Look { Lamp, Picture };

    explicit ToggleButton(QWidget* parent = nullptr);

    bool value() const { return isChecked(); }
    void setValue(bool value);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    QString onText() const { return onText_; }
    void setOnText(const QString& text);
    QString offText() const { return offText_; }
    void setOffText(const QString& text);
    // The text shown for the current state.
    QString stateText() const { return value() ? onText_ : offText_; }

    Look look() const { return look_; }
    void setLamp(const QColor& litColor = QColor(40, 230, 40));
    // Drawn as large as fits without enlarging a bitmap beyond its own size; give an icon with
    // a scalable or large enough image for big buttons.
    void setPicture(const QIcon& picture);

    // The fonts the caption and the state text are drawn in: the button's own (the caption's
    // bold), made smaller where a text would not fit the button's width. textWidth() is that
    // width.
    QFont captionFont() const;
    QFont stateFont() const;
    int textWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void valueChanged(bool value);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void drawLamp(QPainter& p, const QRectF& area) const;

    QString caption_;
    QString onText_;
    QString offText_;
    Look look_ = Look::Lamp;
    QColor lampColor_ = QColor(40, 230, 40);
    QIcon picture_;
};

}  // namespace tavrix::kit

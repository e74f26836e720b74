#pragma once

// The coach's word on one set, entered after it: its type, RPE or repetitions in reserve, and
// tags. The editor only shows and collects; whoever holds the set keeps it in the set file.

#include <QWidget>

#include "engine/set_annotation.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tavrix {

class SetRatingEditor : public QWidget {
    Q_OBJECT

  public:
    explicit SetRatingEditor(QWidget* parent = nullptr);

    void Show(const SetAnnotation& annotation);
    SetAnnotation Annotation() const;

  signals:
    void SaveRequested(const SetAnnotation& annotation);

  private:
    QComboBox* type_;
    QDoubleSpinBox* rpe_;
    QSpinBox* rir_;
    QLineEdit* tags_;
    QPushButton* save_;
};

}  // namespace tavrix

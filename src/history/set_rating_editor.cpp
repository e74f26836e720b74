/*
 * Edits the annotation of one set in a single row of widgets: a set type, RPE, reps in reserve and
 * tags. Show fills the widgets from an annotation, and Annotation reads them back, with each spin
 * box's lowest value meaning "not given". Save emits SaveRequested with what Annotation returns.
 */
#include "history/set_rating_editor.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

#include "files/setup_state.h"

namespace tavrix {

namespace {

// The lowest value of each spin box stands for "not given".
constexpr double kNoRpe = 0.5;
// One below the smallest real count of zero, so a spin box at its minimum shows "none".
constexpr int kNoRir = -1;
// Combo items are built in this order. Show selects an item by the type's integer value, while
// Annotation maps the index back through this array, so the two agree only while the array follows
// the enum's order.
constexpr SetType kTypes[] = {SetType::None, SetType::WarmUp, SetType::Test, SetType::Work};

}  // namespace

SetRatingEditor::SetRatingEditor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SetRatingEditor"));
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("cmbSetType"));
    for (SetType t : kTypes) {
        type_->addItem(t == SetType::None ? QStringLiteral("(no type)")
                                          : QString::fromLatin1(SetTypeText(t)));
    }
    rpe_ = new QDoubleSpinBox(this);
    rpe_->setObjectName(QStringLiteral("spnRpe"));
    rpe_->setRange(kNoRpe, 10);
    rpe_->setSingleStep(0.5);
    rpe_->setDecimals(1);
    rpe_->setSpecialValueText(QStringLiteral("none"));
    rir_ = new QSpinBox(this);
    rir_->setObjectName(QStringLiteral("spnRir"));
    rir_->setRange(kNoRir, 30);
    rir_->setSpecialValueText(QStringLiteral("none"));
    tags_ = new QLineEdit(this);
    tags_->setObjectName(QStringLiteral("edtTags"));
    tags_->setPlaceholderText(QStringLiteral("tags"));
    tags_->setMaxLength(200);
    save_ = new QPushButton(QStringLiteral("Save"), this);
    save_->setObjectName(QStringLiteral("btnSaveRating"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Set type:"), this));
    row->addWidget(type_);
    row->addWidget(new QLabel(QStringLiteral("RPE:"), this));
    row->addWidget(rpe_);
    row->addWidget(new QLabel(QStringLiteral("Reps in reserve:"), this));
    row->addWidget(rir_);
    row->addWidget(new QLabel(QStringLiteral("Tags:"), this));
    row->addWidget(tags_, 1);
    row->addWidget(save_);
    // Sends a fresh reading of the widgets at the moment of the click.
    connect(save_, &QPushButton::clicked, this, [this] { emit SaveRequested(Annotation()); });
}

void SetRatingEditor::Show(const SetAnnotation& a) {
    type_->setCurrentIndex(static_cast<int>(a.type));
    rpe_->setValue(a.rpe ? *a.rpe : kNoRpe);
    rir_->setValue(a.rir ? *a.rir : kNoRir);
    tags_->setText(FromLatin1(a.tags));
}

SetAnnotation SetRatingEditor::Annotation() const {
    SetAnnotation a;
    // A combo box with no current item reports -1; this clamps it to the first type.
    a.type = kTypes[std::max(0, type_->currentIndex())];
    // The spin box steps by halves, but a typed 7.3 is no RPE: it goes to the nearest half.
    const double rpe = std::round(rpe_->value() * 2) / 2;
    if (rpe > kNoRpe)
        a.rpe = rpe;
    if (rir_->value() > kNoRir)
        a.rir = rir_->value();
    // Tags pass through CleanTags before they are kept, whatever was typed.
    a.tags = CleanTags(Latin1(tags_->text()));
    return a;
}

}  // namespace tavrix

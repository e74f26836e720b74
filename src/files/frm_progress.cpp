/*
 * A tool window with one bar, driven through the ProgressWindow interface: ShowProgress resets the
 * bar to 0 of 100 and shows it, SetMaximum and SetValue move it, and CloseProgress only hides it
 * so it can be shown again.
 */
#include "files/frm_progress.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace tavrix {

Frm_progress::Frm_progress(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("Frm_progress"));
    setWindowTitle(kApplicationTitle);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("Bar"));
    bar_->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    resize(300, 60);
}

void Frm_progress::ShowProgress() {
    // The range is reset here because SetMaximum may have changed it during the previous write.
    bar_->setRange(0, 100);
    bar_->setValue(0);
    show();
}

void Frm_progress::SetMaximum(int maximum) {
    bar_->setMaximum(maximum);
}

void Frm_progress::SetValue(int value) {
    bar_->setValue(value);
}

void Frm_progress::CloseProgress() {
    hide();
}

}  // namespace tavrix

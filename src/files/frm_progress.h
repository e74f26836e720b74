#pragma once

// The small window with a bar that shows how far a set's files have been written. The write
// runs on its own thread, so the window and the rest of the program go on meanwhile.

#include <QWidget>

#include "files/measurement_files.h"

class QProgressBar;

namespace tavrix {

class Frm_progress : public QWidget, public ProgressWindow {
    Q_OBJECT

  public:
    explicit Frm_progress(QWidget* parent = nullptr);

    void ShowProgress() override;
    void SetMaximum(int maximum) override;
    void SetValue(int value) override;
    void CloseProgress() override;

    QProgressBar& Bar() { return *bar_; }

  private:
    QProgressBar* bar_;
};

}  // namespace tavrix

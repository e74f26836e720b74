#pragma once

// The program's questions and messages as the user sees them: Qt's message box, input box
// and file dialogs, and the system beep.

#include <QPointer>
#include <QWidget>

#include "interfaces/prompts.h"

namespace tavrix {

class QtPrompts final : public Prompts {
  public:
    // Boxes are centred over `parent`, or over the active window when there is none.
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}

    void Message(const QString& text, MessageIcon icon = MessageIcon::None,
                 const QString& title = kApplicationTitle) override;
    void Beep() override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title = kApplicationTitle,
                                    const QString& defaultText = {}) override;
    std::optional<QString> SaveFileName(const FileDialogRequest& request) override;
    std::optional<QString> OpenFileName(const FileDialogRequest& request) override;

  private:
    QWidget* Owner() const;

    QPointer<QWidget> parent_;
};

}  // namespace tavrix

#pragma once

// The prompts of a run with nobody at the screen: messages go to standard error, questions
// are answered with a cancel, so nothing waits for a click that cannot come.

#include <QTextStream>

#include "interfaces/prompts.h"

namespace tavrix {

class ConsolePrompts final : public Prompts {
  public:
    void Message(const QString& text, MessageIcon icon, const QString& title) override;
    void Beep() override {}
    std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> SaveFileName(const FileDialogRequest&) override { return {}; }
    std::optional<QString> OpenFileName(const FileDialogRequest&) override { return {}; }
};

}  // namespace tavrix

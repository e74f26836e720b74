#pragma once

// Everything that asks or tells the user goes through this seam, so the program's logic
// never opens a window itself and tests answer in code.

#include <QString>
#include <optional>

namespace tavrix {

// The application title that every message box carries.
inline const QString kApplicationTitle = QStringLiteral("Tavrix");

enum class MessageIcon { None, Information, Exclamation, Critical };

// What a file dialog starts from.
struct FileDialogRequest {
    QString title;
    QString folder;    // initial folder
    QString fileName;  // proposed name
    // As the platform's dialog takes it, e.g. "*.csv"; several between ";;", the first chosen.
    QString filter;
    QString defaultSuffix;
};

class Prompts {
  public:
    virtual ~Prompts() = default;
    // A modal message box with an OK button.
    virtual void Message(const QString& text, MessageIcon icon = MessageIcon::None,
                         const QString& title = kApplicationTitle) = 0;
    // The system beep.
    virtual void Beep() = 0;
    // An input box with OK and Cancel; nothing when cancelled.
    virtual std::optional<QString> InputBox(const QString& prompt,
                                            const QString& title = kApplicationTitle,
                                            const QString& defaultText = {}) = 0;
    // File dialogs; nothing when cancelled.
    virtual std::optional<QString> SaveFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> OpenFileName(const FileDialogRequest& request) = 0;
};

}  // namespace tavrix

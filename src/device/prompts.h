#pragma once

// Everything that asks or tells the user goes through this seam, so the link and the
// acquisition code never open a window themselves and tests answer in code.

#include <QString>

namespace tavrix {

// The application title that every message box carries.
inline const QString kApplicationTitle = QStringLiteral("Tavrix");

enum class MessageIcon { None, Information, Exclamation, Critical };

class Prompts {
  public:
    virtual ~Prompts() = default;
    // A modal message box with an OK button.
    virtual void Message(const QString& text, MessageIcon icon = MessageIcon::None,
                         const QString& title = kApplicationTitle) = 0;
    // The system beep.
    virtual void Beep() = 0;
};

}  // namespace tavrix

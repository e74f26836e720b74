/*
 * Answers prompts when no user is present: messages and input questions are printed to standard
 * error as title then text, the icon and default text are ignored, and every question returns no
 * answer.
 */
#include "application/console_prompts.h"

#include <cstdio>

namespace tavrix {

void ConsolePrompts::Message(const QString& text, MessageIcon /*icon*/, const QString& title) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

std::optional<QString> ConsolePrompts::InputBox(const QString& prompt, const QString& title,
                                                const QString& /*defaultText*/) {
    std::fprintf(stderr, "%s: %s (no answer)\n", qPrintable(title), qPrintable(prompt));
    return std::nullopt;
}

}  // namespace tavrix

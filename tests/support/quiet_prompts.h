#pragma once

// The answer of benchmarks and picture tools to every question: none, and messages on
// standard error.

#include <cstdio>
#include <optional>

#include "interfaces/prompts.h"

namespace tavrix {

class QuietPrompts final : public Prompts {
  public:
    void Message(const QString& text, MessageIcon, const QString&) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void Beep() override {}
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> SaveFileName(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> OpenFileName(const FileDialogRequest&) override { return std::nullopt; }
};

}  // namespace tavrix

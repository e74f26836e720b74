#pragma once

// Answers the program's questions in code and remembers what it was told.

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "interfaces/prompts.h"

namespace tavrix::test {

struct ShownMessage {
    QString text;
    MessageIcon icon;
    QString title;
};

class ScriptedPrompts final : public Prompts {
  public:
    void Message(const QString& text, MessageIcon icon, const QString& title) override {
        messages.push_back({text, icon, title});
    }
    void Beep() override { ++beeps; }
    std::optional<QString> InputBox(const QString& prompt, const QString&,
                                    const QString&) override {
        inputPrompts.push_back(prompt);
        if (whileInputOpen)
            whileInputOpen();
        return Next(inputAnswers);
    }
    std::optional<QString> SaveFileName(const FileDialogRequest& request) override {
        fileRequests.push_back(request);
        return Next(fileAnswers);
    }
    std::optional<QString> OpenFileName(const FileDialogRequest& request) override {
        fileRequests.push_back(request);
        return Next(fileAnswers);
    }

    // Answers in order; nothing left answers as a cancel.
    std::deque<std::optional<QString>> inputAnswers;
    // Runs while an input box is open, as the events a modal box lets through would.
    std::function<void()> whileInputOpen;
    std::deque<std::optional<QString>> fileAnswers;

    std::vector<ShownMessage> messages;
    std::vector<QString> inputPrompts;
    std::vector<FileDialogRequest> fileRequests;
    int beeps = 0;

  private:
    static std::optional<QString> Next(std::deque<std::optional<QString>>& answers) {
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace tavrix::test

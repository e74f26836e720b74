/*
 * Tests finding and starting an external calculator program: looking for it on PATH, taking a
 * command from a setting, the message when none starts, and asking the user to pick one and
 * keeping that choice. Each test runs with its own INI settings file in a temporary folder. Its
 * fake calculators are shell scripts that leave a marker file beside themselves when they run.
 */
#include "application/calculator.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <optional>

#include "support/scripted_prompts.h"

namespace tavrix {
namespace {

class CalculatorTest : public ::testing::Test {
  protected:
    CalculatorTest() : settings(dir.filePath("settings.ini"), QSettings::IniFormat) {
        // Tests replace PATH to control which calculators can be found; the saved value is put
        // back in the destructor.
        savedPath = qgetenv("PATH");
    }
    ~CalculatorTest() override { qputenv("PATH", savedPath); }

    // A stand-in calculator: a script that leaves a mark when it runs.
    QString Script(const QString& name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // $0 is the script's own path, so a run leaves a file named after it with .ran added.
        f.write("#!/bin/sh\n/usr/bin/touch \"$0.ran\"\n");
        f.close();
        // Owner read, write and execute: without execute permission the script cannot be started.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    bool Ran(const QString& script) {
        QElapsedTimer t;
        t.start();
        // Polls every 20 ms for up to 10 seconds, since the calculator runs as another process and
        // its marker can appear after StartCalculator returns.
        while (t.elapsed() < 10000) {
            if (QFile::exists(script + ".ran"))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    QTemporaryDir dir;
    QSettings settings;
    QByteArray savedPath;
};

TEST_F(CalculatorTest, FindsAKnownCalculatorOnThePath) {
    const QString calc = Script("galculator");
    // PATH holds only the temporary folder, so the script is the one calculator that can be found.
    qputenv("PATH", dir.path().toLocal8Bit());
    EXPECT_EQ(CalculatorCommand(settings), calc);
    EXPECT_TRUE(StartCalculator(settings));
    EXPECT_TRUE(Ran(calc));
}

TEST_F(CalculatorTest, TheSettingNamesAnotherCommand) {
    const QString mine = Script("my calc");
    // The path is quoted because it contains a space; --small after it is an argument.
    settings.setValue(kCalculatorSetting, "\"" + mine + "\" --small");
    EXPECT_TRUE(StartCalculator(settings));
    EXPECT_TRUE(Ran(mine));
}

TEST_F(CalculatorTest, NoCalculatorDoesNothing) {
    qputenv("PATH", dir.path().toLocal8Bit());
    EXPECT_EQ(CalculatorCommand(settings), "");
    EXPECT_FALSE(StartCalculator(settings));
    settings.setValue(kCalculatorSetting, dir.filePath("absent-calculator"));
    EXPECT_FALSE(StartCalculator(settings));
}

TEST_F(CalculatorTest, WhyNoneStartedNamesTheSettingAndItsFile) {
    qputenv("PATH", dir.path().toLocal8Bit());
    const struct {
        QString setting;
        QString opening;
    } cases[] = {
        {"", "No calculator program was found."},
        {dir.filePath("absent-calculator"),
         "The calculator \"" + dir.filePath("absent-calculator") + "\" could not be started."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        settings.setValue(kCalculatorSetting, c.setting);
        ASSERT_FALSE(StartCalculator(settings));
        const QString text = CalculatorNotStarted(settings);
        EXPECT_TRUE(text.startsWith(c.opening)) << text.toStdString();
        EXPECT_TRUE(text.contains("Tools/Calculator"));
        EXPECT_TRUE(text.contains(settings.fileName()));
    }
}

TEST_F(CalculatorTest, WithNoneFoundTheUserChoosesOneWhichIsKeptAndStarted) {
    qputenv("PATH", dir.path().toLocal8Bit());
    const QString chosen = Script("my calc");
    test::ScriptedPrompts prompts;
    prompts.fileAnswers = {chosen};
    EXPECT_TRUE(RunCalculator(settings, prompts));
    EXPECT_TRUE(Ran(chosen));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith("No calculator program was found."));
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].title, "Choose the calculator program");
    // Kept: the next press starts it without asking.
    EXPECT_EQ(CalculatorCommand(settings), "\"" + chosen + "\"");
    // Removing the marker makes the second check prove a second run.
    QFile::remove(chosen + ".ran");
    EXPECT_TRUE(RunCalculator(settings, prompts));
    EXPECT_TRUE(Ran(chosen));
    EXPECT_EQ(prompts.fileRequests.size(), 1u);
}

TEST_F(CalculatorTest, ACancelledOrUnusableChoiceKeepsNothing) {
    qputenv("PATH", dir.path().toLocal8Bit());
    QFile plain(dir.filePath("notes.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const struct {
        std::optional<QString> answer;
        std::size_t messages;
    } cases[] = {{std::nullopt, 1}, {dir.filePath("notes.txt"), 2}, {dir.path(), 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("(cancel)").toStdString());
        test::ScriptedPrompts prompts;
        prompts.fileAnswers = {c.answer};
        EXPECT_FALSE(RunCalculator(settings, prompts));
        EXPECT_EQ(prompts.messages.size(), c.messages);
        if (c.messages == 2) {
            EXPECT_TRUE(prompts.messages[1].text.contains("is not a program"));
        }
        EXPECT_FALSE(settings.contains(kCalculatorSetting));
    }
}

}  // namespace
}  // namespace tavrix

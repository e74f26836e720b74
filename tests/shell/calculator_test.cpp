/*
 * Checks how the calculator command is chosen: from the setting named by kCalculatorSetting, or
 * else by searching PATH. It also checks whether StartCalculator reports starting it, and the text
 * CalculatorNotStarted gives. The fixture keeps settings in an INI file in a temporary folder and
 * writes executable shell scripts there that touch a file beside themselves when run. It restores
 * PATH after each test because tests replace it. Ran polls for that file because the script runs
 * on its own after StartCalculator returns.
 */
#include "shell/calculator.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace tavrix {
namespace {

class CalculatorTest : public ::testing::Test {
  protected:
    CalculatorTest() : settings(dir.filePath("settings.ini"), QSettings::IniFormat) {
        // Tests overwrite PATH; the destructor puts this value back.
        savedPath = qgetenv("PATH");
    }
    ~CalculatorTest() override { qputenv("PATH", savedPath); }

    // A stand-in calculator: a script that leaves a mark when it runs.
    QString Script(const QString& name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n/usr/bin/touch \"$0.ran\"\n");
        f.close();
        // Owner read, write and execute only; without execute the script could not be started.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    bool Ran(const QString& script) {
        QElapsedTimer t;
        t.start();
        // Polls every 20 ms for up to ten seconds before giving up.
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
    // PATH holds only the temporary folder, so the script written there is the only candidate
    // found.
    qputenv("PATH", dir.path().toLocal8Bit());
    EXPECT_EQ(CalculatorCommand(settings), calc);
    EXPECT_TRUE(StartCalculator(settings));
    EXPECT_TRUE(Ran(calc));
}

TEST_F(CalculatorTest, TheSettingNamesAnotherCommand) {
    const QString mine = Script("my calc");
    // The path contains a space, so it is quoted. The setting is a whole command line with an
    // argument after the program.
    settings.setValue(kCalculatorSetting, "\"" + mine + "\" --small");
    EXPECT_TRUE(StartCalculator(settings));
    EXPECT_TRUE(Ran(mine));
}

TEST_F(CalculatorTest, NoCalculatorDoesNothing) {
    qputenv("PATH", dir.path().toLocal8Bit());
    // With nothing found on PATH and no setting, no command is chosen and nothing starts. A
    // setting naming a missing file fails too.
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
    // For an empty setting and for a missing file alike, the text opens with its own first
    // sentence and names Tools/Calculator and the settings file path.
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

}  // namespace
}  // namespace tavrix

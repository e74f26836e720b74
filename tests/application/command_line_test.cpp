/*
 * Tests command-line handling in two steps. AnswerBeforeWindows settles help, version and mistakes
 * before any window exists, and ParseCommandLine fills ProgramOptions for a run. The fixture sets
 * the application's name and version, which the version text shows, and a data-folder variable
 * that the help text is expected to name. Parse and Early put the program name in front as the
 * first argument.
 */
#include "application/command_line.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tavrix/version.h"

namespace tavrix {
namespace {

class CommandLineTest : public ::testing::Test {
  protected:
    CommandLineTest() {
        QCoreApplication::setApplicationName("Tavrix");
        QCoreApplication::setOrganizationName("Tavrix");
        QCoreApplication::setApplicationVersion(kVersionText);
        // The help test expects this folder in its text; the destructor unsets the variable again.
        qputenv("TAVRIX_DATA_DIR", "/srv/coach/tavrix-data");
    }
    ~CommandLineTest() override { qunsetenv("TAVRIX_DATA_DIR"); }

    CommandLineOutcome Parse(QStringList arguments) {
        arguments.prepend("tavrix");
        return ParseCommandLine(arguments, options);
    }
    // An empty result means nothing is answered early and the program goes on to build the
    // application.
    std::optional<CommandLineOutcome> Early(QStringList arguments) {
        arguments.prepend("tavrix");
        return AnswerBeforeWindows(arguments);
    }

    ProgramOptions options;
};

TEST_F(CommandLineTest, HelpNamesTheOptionsTheFilesAndTheWayToTryItWithoutABoard) {
    const std::optional<CommandLineOutcome> early = Early({"--help"});
    ASSERT_TRUE(early);
    const CommandLineOutcome& outcome = *early;
    // Help is an early answer: the program does not run and exits with 0.
    EXPECT_FALSE(outcome.run);
    EXPECT_EQ(outcome.exitCode, 0);
    for (const char* expected :
         {"--data-dir <DIR>", "--port <NAME>", "--no-splash", "--version", "/srv/coach/tavrix-data",
          "Tavrix.conf", "tavrix-board-sim", "tavrix --port"})
        EXPECT_TRUE(outcome.text.contains(expected)) << expected << "\n"
                                                     << outcome.text.toStdString();
}

// Answered before any window: the program ends there.
TEST_F(CommandLineTest, VersionAndMistakesEndTheProgram) {
    // Qt's -platform option placed before a mistake or --version does not stop the early answer.
    const struct {
        QStringList arguments;
        int exitCode;
        QString opening;
    } cases[] = {
        {{"--version"}, 0, QStringLiteral("Tavrix %1\n").arg(kVersionText)},
        {{"-v"}, 0, QStringLiteral("Tavrix %1\n").arg(kVersionText)},
        {{"--colour", "red"}, 1, "Unknown option 'colour'."},
        {{"--port"}, 1, "Missing value after '--port'."},
        {{"-platform", "offscreen", "--colour"}, 1, "Unknown option 'colour'."},
        {{"-platform", "offscreen", "--version"},
         0,
         QStringLiteral("Tavrix %1\n").arg(kVersionText)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const std::optional<CommandLineOutcome> early = Early(c.arguments);
        ASSERT_TRUE(early);
        const CommandLineOutcome& outcome = *early;
        EXPECT_FALSE(outcome.run);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_TRUE(outcome.text.startsWith(c.opening)) << outcome.text.toStdString();
    }
}

TEST_F(CommandLineTest, TheWindowingSystemsOwnOptionsWaitForTheApplication) {
    // No arguments, Qt's own options, and a program option mixed with Qt's -style and -reverse are
    // all left for the application.
    for (const QStringList& arguments :
         {QStringList{}, QStringList{"-platform", "offscreen"},
          QStringList{"--port", "ttyS0", "-style", "fusion", "-reverse"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_FALSE(Early(arguments));
    }
}

TEST_F(CommandLineTest, OptionsForTheProgram) {
    const CommandLineOutcome outcome =
        Parse({"--data-dir", "/tmp/d", "--port=ttyUSB0", "--no-splash", "--log",
               "postgresql://tavrix@clubhost/tavrix", "--station", "rack 2"});
    EXPECT_TRUE(outcome.run);
    EXPECT_EQ(options.dataDir, "/tmp/d");
    EXPECT_EQ(options.port, "ttyUSB0");
    EXPECT_FALSE(options.splash);
    EXPECT_EQ(options.logUri, "postgresql://tavrix@clubhost/tavrix");
    EXPECT_EQ(options.station, "rack 2");

    // Parse writes into the shared options member, so it is reset before each new parse to see the
    // defaults.
    options = ProgramOptions();
    EXPECT_TRUE(Parse({}).run);
    EXPECT_EQ(options.dataDir, "");
    EXPECT_EQ(options.port, "");
    EXPECT_TRUE(options.splash);
    EXPECT_EQ(options.logUri, "");
    EXPECT_EQ(options.station, "");

    // An unattended set keeps its files in its folder and shows no splash.
    options = ProgramOptions();
    const CommandLineOutcome unattended = Parse({"--unattended-set", "/tmp/set"});
    EXPECT_TRUE(unattended.run);
    EXPECT_EQ(unattended.unattendedSet, "/tmp/set");
    EXPECT_EQ(options.dataDir, "/tmp/set");
    EXPECT_FALSE(options.splash);
    options = ProgramOptions();
    // Given after --unattended-set, --data-dir takes over the data folder.
    Parse({"--unattended-set", "/tmp/set", "--data-dir", "/tmp/d"});
    EXPECT_EQ(options.dataDir, "/tmp/d");
}

TEST_F(CommandLineTest, LivePagesForOneRunOnLoopbackUnlessAnAddressIsGiven) {
    EXPECT_FALSE(options.liveView);
    // A port alone binds the loopback address.
    ASSERT_TRUE(Parse({"--live-view", "8081"}).run);
    ASSERT_TRUE(options.liveView);
    EXPECT_EQ(options.liveView->address, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(options.liveView->port, 8081);
    options = ProgramOptions();
    ASSERT_TRUE(Parse({"--live-view=0.0.0.0:8080"}).run);
    // An address open to all interfaces makes the live view need a key.
    EXPECT_TRUE(options.liveView->NeedsKey());
    options = ProgramOptions();
    // A host name in place of an address is refused with exit code 1 and a message quoting it.
    const CommandLineOutcome wrong = Parse({"--live-view", "gym.example:80"});
    EXPECT_FALSE(wrong.run);
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.text.startsWith("--live-view takes [ADDRESS:]PORT, not 'gym.example:80'."));
}

}  // namespace
}  // namespace tavrix

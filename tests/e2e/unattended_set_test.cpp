// The program itself, started as scripts/run starts it where there is no display: one set
// recorded offscreen, its picture, files and values list left behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

#include "support/board_sim_process.h"

namespace tavrix {
namespace {

TEST(UnattendedSet, RecordsASetOffscreenAndLeavesItsPictureFilesAndValues) {
    test::BoardSimProcess board({"--fast", "--reps", "6", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    QTemporaryDir home;
    const QString folder = home.filePath("set");

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    program.setProcessEnvironment(environment);
    program.start(TAVRIX_PROGRAM, {"--unattended-set", folder, "--port", board.PortPath()});
    ASSERT_TRUE(program.waitForFinished(120000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    ASSERT_EQ(program.exitCode(), 0) << out.toStdString() << err.toStdString();

    // The values list: the titles, then at least the repetitions asked for.
    const QStringList lines = out.split('\n');
    const auto titles = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QString::fromUtf8("N\u00B0Rep")) && line.contains("NOTE");
    });
    ASSERT_NE(titles, lines.end()) << out.toStdString();
    EXPECT_TRUE(titles[1].startsWith("1 ")) << out.toStdString();
    EXPECT_TRUE(titles[5].startsWith("5 ")) << out.toStdString();

    const QImage picture(folder + "/tavrix.png");
    EXPECT_EQ(picture.size(), QSize(1200, 800));
    EXPECT_TRUE(out.contains(folder + "/tavrix.png"));
    // The samples, the repetitions and the set's figures, in the folder the set-up left (the
    // program folder).
    EXPECT_EQ(QDir(folder).entryList({"*.csv"}, QDir::Files).size(), 3);
    EXPECT_TRUE(QFile::exists(folder + "/ini/mazo.ini"));
}

}  // namespace
}  // namespace tavrix

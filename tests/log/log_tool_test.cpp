// tavrix-log as a user runs it: import twice, the sets of one athlete, sync.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include "log_test_support.h"

namespace tavrix {
namespace {

struct ToolRun {
    int code = -1;
    QString out, err;
};

ToolRun Tool(const QStringList& arguments) {
    QProcess p;
    p.start(TAVRIX_LOG_TOOL, arguments);
    ToolRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void CopyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + '/' + name, to + '/' + name);
}

TEST(LogTool, ImportsFoldersOnceAndListsAnAthletesSets) {
    QTemporaryDir dir;
    const QString uri = test::FreshLog(true, dir);
    ASSERT_FALSE(uri.isEmpty());
    const QString data = dir.filePath("data");
    CopyFolder(TAVRIX_TEST_DATA "/lifter", data + "/Barbell club/Lifter");
    const int files = QDir(data + "/Barbell club/Lifter").entryList({"*.csv"}, QDir::Files).size();
    ASSERT_GT(files, 10);
    // A file that is not a repetitions file, named with the reason.
    QFile broken(data + "/Barbell club/Lifter/notes.csv");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("shopping;list\r\n");
    broken.close();

    const ToolRun first = Tool({"--log", uri, "--station", "desk", "import", data});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_EQ(first.out,
              QStringLiteral("%1 sets added, 0 already there, 1 file skipped\n").arg(files))
        << first.out.toStdString();
    EXPECT_TRUE(first.err.contains("notes.csv")) << first.err.toStdString();

    const ToolRun second = Tool({"--log", uri, "import", data + "/Barbell club/Lifter"});
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_EQ(second.out,
              QStringLiteral("0 sets added, %1 already there, 1 file skipped\n").arg(files));

    const ToolRun sets = Tool({"--log", uri, "sets", "--athlete", "Lifter", "--exercise", "Bench",
                               "--since", "2017-09-11", "--until", "2017-09-11"});
    ASSERT_EQ(sets.code, 0) << sets.err.toStdString();
    const QStringList lines = sets.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0],
              "SetId;Station;Team;Athlete;Exercise;Load;Started;Reps;ValidReps;"
              "BestVelocity;MeanVelocity;VelocityLoss");
    const int onTheDay =
        QDir(data + "/Barbell club/Lifter").entryList({"Bench_170911_*.csv"}, QDir::Files).size();
    EXPECT_EQ(lines.size() - 1, onTheDay);
    for (const QString& line : lines.mid(1)) {
        const QStringList f = line.split(';');
        ASSERT_EQ(f.size(), 12) << line.toStdString();
        EXPECT_EQ(f[1], "desk");
        EXPECT_EQ(f[2], "Barbell club");
        EXPECT_EQ(f[3], "Lifter");
        EXPECT_EQ(f[4], "Bench");
        EXPECT_TRUE(f[6].startsWith("2017-09-11 ")) << line.toStdString();
        EXPECT_TRUE(f[9].contains('.'))
            << line.toStdString();  // a decimal point, whatever the locale
    }

    const ToolRun bad = Tool({"--log", uri, "sets", "--since", "2017-02-30"});
    EXPECT_EQ(bad.code, 2);
    const ToolRun secret = Tool({"--log", "postgresql://a:hunter2@127.0.0.1/x", "sets"});
    EXPECT_NE(secret.code, 0);
    EXPECT_FALSE((secret.out + secret.err).contains("hunter2"));
}

TEST(LogTool, ImportTakesTheBodyMassTheAthletesFolderKeeps) {
    QTemporaryDir dir;
    const QString uri = test::FreshLog(true, dir);
    ASSERT_FALSE(uri.isEmpty());
    const QString database = QUrl(uri).path().mid(1);
    const QString data = dir.filePath("data");
    const QString lifter = data + "/Barbell club/Lifter";
    CopyFolder(TAVRIX_TEST_DATA "/lifter", lifter);
    CopyFolder(TAVRIX_TEST_DATA "/lifter", data + "/Rowing/Lifter");  // no athlete.ini there
    const auto massOf = [&](const QString& team) {
        return test::Server().Scalar(
            database, QStringLiteral("SELECT COALESCE(CAST(a.body_mass_kg AS TEXT), 'none') FROM "
                                     "athletes a JOIN teams t ON t.id = a.team_id WHERE t.name = "
                                     "'%1' AND a.name = 'Lifter'")
                          .arg(team));
    };
    const auto writeIni = [&](const QByteArray& text) {
        QFile ini(lifter + "/athlete.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text);
    };

    // The mass as the set-up keeps it; changed later, a second import (no set added) takes the
    // new one; a value that is not a body mass leaves the log's as it was.
    const struct {
        QByteArray ini;
        QString expected;
    } cases[] = {
        {"[athlete]\nbody_mass_kg=81.5\n", "81.5"},
        {"[athlete]\nbody_mass_kg=83\n", "83"},
        {"[athlete]\nbody_mass_kg=heavy\n", "83"},
        {"[athlete]\nbody_mass_kg=5000\n", "83"},
    };
    for (const auto& c : cases) {
        writeIni(c.ini);
        const ToolRun run = Tool({"--log", uri, "import", data});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(massOf("Barbell club"), c.expected) << c.ini.toStdString();
        EXPECT_EQ(massOf("Rowing"), "none");
    }
}

TEST(LogTool, SyncSaysWhatWentAndWhatWaits) {
    QTemporaryDir dir;
    const QString uri = test::FreshLog(true, dir);
    const QString data = dir.filePath("data");
    {
        Outbox outbox("fill");
        QString error;
        ASSERT_TRUE(outbox.Open(OutboxPath(data), &error)) << error.toStdString();
        ASSERT_TRUE(outbox.Put(test::SampleSet("w1"), &error));
        ASSERT_TRUE(outbox.Put(test::SampleSet("w1"), &error));  // the same set twice
        ASSERT_TRUE(outbox.Put(test::SampleSet("w2"), &error));
    }
    const ToolRun away =
        Tool({"--data-dir", data, "--log",
              "postgresql://tavrix_admin@127.0.0.1:1/none?connect_timeout=2", "sync"});
    EXPECT_EQ(away.code, 1);
    EXPECT_EQ(away.out, "0 sent, 3 waiting\n");
    EXPECT_TRUE(away.err.contains("cannot be reached")) << away.err.toStdString();

    const ToolRun sent = Tool({"--data-dir", data, "--log", uri, "sync"});
    EXPECT_EQ(sent.code, 0) << sent.err.toStdString();
    EXPECT_EQ(sent.out, "3 sent, 0 waiting\n");
    const ToolRun list = Tool({"--log", uri, "sets"});
    EXPECT_EQ(list.out.count('\n'), 3) << list.out.toStdString();  // the header and two sets
}

}  // namespace
}  // namespace tavrix

namespace tavrix {
namespace {

TEST(LogTool, TheProfileFromTheLogIsTheProfileFromTheFolder) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("data/Barbell club/Lifter");
    CopyFolder(TAVRIX_TEST_DATA "/lifter", folder);
    const QString uri = "sqlite:" + dir.filePath("log.sqlite");
    ASSERT_EQ(Tool({"--log", uri, "import", folder}).code, 0);

    const auto profile = [](const QStringList& arguments) {
        QProcess p;
        p.start(TAVRIX_PROFILE, arguments);
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    for (const QStringList& options :
         {QStringList{"--locale", "C"},
          QStringList{"--locale", "C", "--exercise", "Bench", "--since", "2017-09-14"}}) {
        const QString fromFolder = profile(options + QStringList{folder});
        EXPECT_GT(fromFolder.count('\n'), 1) << fromFolder.toStdString();
        EXPECT_EQ(profile(options + QStringList{"--log", uri, folder}), fromFolder);
        EXPECT_EQ(profile(options + QStringList{"--log", uri, "Barbell club/Lifter"}), fromFolder);
    }
}

}  // namespace
}  // namespace tavrix

// Whole programs against one club server: several stations recording at once, each its own
// program with its own simulated board, and a server that goes away in the middle of a set.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "log_test_support.h"
#include "support/board_sim_process.h"

namespace tavrix {
namespace {

// One station: a board and a program recording one set with nobody at the screen.
struct Station {
    Station(const QString& name, const QStringList& boardArguments, const QString& home)
        : name(name), board(boardArguments), folder(home + "/" + name) {}

    void Start(const QString& logUri) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", folder + "/config");
        environment.insert("XDG_DATA_HOME", folder + "/data");
        environment.insert("LC_ALL", "C");
        program.setProcessEnvironment(environment);
        program.start(TAVRIX_PROGRAM, {"--unattended-set", folder + "/set", "--port",
                                       board.PortPath(), "--log", logUri, "--station", name});
    }

    bool Finish() {
        if (!program.waitForFinished(170000))
            return false;
        out = QString::fromUtf8(program.readAllStandardOutput());
        err = QString::fromUtf8(program.readAllStandardError());
        return program.exitCode() == 0;
    }

    // The values list the program printed: each row's average lifting speed (mm/s).
    std::vector<int> ListedSpeeds() const {
        std::vector<int> speeds;
        bool inTable = false;
        for (const QString& line : out.split('\n')) {
            // The title's degree sign is in the locale's encoding: "N", a byte or two, "Rep".
            if (line.startsWith('N') && line.left(6).contains("Rep")) {
                inTable = true;
                continue;
            }
            if (!inTable)
                continue;
            const QStringList cells = line.split(' ', Qt::SkipEmptyParts);
            if (cells.size() < 5 || !cells[0].front().isDigit())
                break;
            speeds.push_back(cells[4].toInt());
        }
        return speeds;
    }

    QString name;
    test::BoardSimProcess board;
    QString folder;
    QProcess program;
    QString out, err;
};

QString DatabaseOf(const QString& uri) {
    return uri.section('/', -1).section('?', 0, 0);
}

TEST(Stations, SeveralStationsRecordAtOnceIntoOneServerEachSetOnce) {
    QTemporaryDir home;
    const QString uri = test::FreshLog(true, home);
    ASSERT_FALSE(uri.isEmpty()) << test::Server().Diagnostics().toStdString();
    std::vector<std::unique_ptr<Station>> stations;
    for (int i = 1; i <= 3; ++i) {
        stations.push_back(std::make_unique<Station>(
            QStringLiteral("rack-%1").arg(i),
            QStringList{"--fast", "--reps", "7", "--pause", "0.3", "--seed", QString::number(i)},
            home.path()));
        ASSERT_FALSE(stations.back()->board.PortPath().isEmpty())
            << stations.back()->board.Diagnostics().toStdString();
    }
    for (auto& s : stations)
        s->Start(uri);
    for (auto& s : stations)
        ASSERT_TRUE(s->Finish()) << s->name.toStdString() << s->out.toStdString()
                                 << s->err.toStdString();

    const QString database = DatabaseOf(uri);
    EXPECT_EQ(test::Server().Scalar(database, "SELECT COUNT(*) FROM sets").toInt(), 3);
    for (const auto& s : stations) {
        const std::vector<int> speeds = s->ListedSpeeds();
        ASSERT_GE(speeds.size(), 5u) << s->out.toStdString();
        const QString station =
            QStringLiteral(
                "(SELECT s.id FROM sets s JOIN stations st ON st.id = s.station_id WHERE st.name = "
                "'%1')")
                .arg(s->name);
        EXPECT_EQ(
            test::Server()
                .Scalar(database, QStringLiteral("SELECT reps FROM sets WHERE id = ") + station)
                .toInt(),
            static_cast<int>(speeds.size()))
            << s->name.toStdString();
        // Every repetition's figure as the values list showed it.
        for (std::size_t i = 0; i < speeds.size(); ++i) {
            const QString speed = test::Server().Scalar(
                database, QStringLiteral("SELECT conc_mean_speed FROM repetitions WHERE "
                                         "set_id = %1 AND rep = %2")
                              .arg(station)
                              .arg(i + 1));
            EXPECT_EQ(speed.toDouble(), speeds[i]) << s->name.toStdString() << " rep " << i + 1;
        }
    }
}

TEST(Stations, ASetStoppedWhileTheServerIsAwayArrivesOnceWhenItIsBack) {
    QTemporaryDir home;
    const QString uri = test::FreshLog(true, home);
    ASSERT_FALSE(uri.isEmpty());
    // Real time, so the set is well under way when the server goes.
    Station station("rack-away", {"--reps", "6", "--pause", "0.5"}, home.path());
    ASSERT_FALSE(station.board.PortPath().isEmpty());
    station.Start(uri);
    ASSERT_TRUE(station.program.waitForStarted());
    ASSERT_TRUE(test::Server().Stop());
    const bool finished = station.Finish();
    ASSERT_TRUE(test::Server().Start());
    ASSERT_TRUE(finished) << station.out.toStdString() << station.err.toStdString();
    const QString database = DatabaseOf(uri);
    EXPECT_EQ(test::Server().Scalar(database, "SELECT COUNT(*) FROM sets").toInt(), 0);

    // The set waited in the station's outbox; a sync sends it, a second finds nothing.
    const QString data = station.folder + "/set";
    for (const char* expected : {"1 sent, 0 waiting\n", "0 sent, 0 waiting\n"}) {
        QProcess sync;
        sync.start(TAVRIX_LOG_TOOL, {"--data-dir", data, "--log", uri, "sync"});
        ASSERT_TRUE(sync.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(sync.readAllStandardOutput()), QString::fromLatin1(expected))
            << sync.readAllStandardError().toStdString();
    }
    EXPECT_EQ(test::Server().Scalar(database, "SELECT COUNT(*) FROM sets").toInt(), 1);
    EXPECT_EQ(test::Server()
                  .Scalar(database,
                          "SELECT COUNT(*) FROM sets s JOIN stations st ON st.id = "
                          "s.station_id WHERE st.name = 'rack-away' AND s.reps >= 5")
                  .toInt(),
              1);
}

}  // namespace
}  // namespace tavrix

#include <QComboBox>
#include <QSettings>
#include <QSignalSpy>

#include "history/athlete_history_window.h"
#include "log/training_log.h"
#include "support/quiet_prompts.h"

namespace tavrix {
namespace {

TEST(Stations, ASetRecordedOnOneStationShowsInTheHistoryWindowOfAnother) {
    QTemporaryDir home;
    const QString uri = test::FreshLog(true, home);
    ASSERT_FALSE(uri.isEmpty());
    {
        // The rack where the set is lifted: its stop hands the set to its log.
        TrainingLog rack(uri, home.filePath("rack/log/outbox.sqlite"));
        rack.Log(test::SampleSet("lifted-on-rack", "Dana"));
    }

    // The coach's computer has no folder of Dana's: the club's log has her set.
    TrainingLog desk(uri, home.filePath("desk/log/outbox.sqlite"));
    QSettings settings(home.filePath("desk.conf"), QSettings::IniFormat);
    QuietPrompts prompts;
    AthleteHistoryWindow window(home.filePath("desk/data"), settings, prompts);
    QSignalSpy read(&desk, &TrainingLog::historyRead);
    window.SetLog(&desk, true);
    window.ShowAthlete(home.filePath("desk/data/Rowing/Dana"));
    ASSERT_TRUE(read.wait(30000));
    ASSERT_EQ(window.shownSets().size(), 1u);
    const SetSummary& set = window.shownSets()[0];
    EXPECT_EQ(set.exercise, "Squat");
    EXPECT_EQ(set.repetitions, 4);
    EXPECT_DOUBLE_EQ(set.bestVelocity, 0.8);
    EXPECT_EQ(set.notes, "left knee; tape\r\nslow start");
    // The lists name the log's teams and athletes.
    auto* teams = window.findChild<QComboBox*>("cmbTeam");
    auto* athletes = window.findChild<QComboBox*>("cmbAthlete");
    ASSERT_TRUE(teams && athletes);
    EXPECT_EQ(teams->currentText(), "Rowing");
    EXPECT_EQ(athletes->currentText(), "Dana");
}

}  // namespace
}  // namespace tavrix

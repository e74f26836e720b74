// The program's side of the log: the set goes through the station's outbox on the log's own
// thread, waits while the club server is away, says so, and arrives once when it is back,
// whether the same run or the next start sends it.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "log/training_log.h"
#include "log_test_support.h"

namespace tavrix {
namespace {

using test::SampleSet;

// The log's reports on its outbox, taken one at a time. Two reports can arrive in one turn of
// the event loop (two quick failures while the server is away), so each wait is for the count
// to reach the next one rather than for a new signal.
class Syncs {
  public:
    explicit Syncs(TrainingLog& log) : spy_(&log, &TrainingLog::synced) {}
    bool Next() {
        ++taken_;
        return spy_.count() >= taken_ ||
               QTest::qWaitFor([&] { return spy_.count() >= taken_; }, 30000);
    }

  private:
    QSignalSpy spy_;
    int taken_ = 0;
};

int Sets(const QString& database, const QString& where) {
    return test::Server()
        .Scalar(database, QStringLiteral("SELECT COUNT(*) FROM sets WHERE ") + where)
        .toInt();
}

TEST(TrainingLog, WhatWaitsIsSentAgainByTheClockAlone) {
    QTemporaryDir dir;
    const QString uri = test::FreshLog(true, dir);
    ASSERT_FALSE(uri.isEmpty());
    const QString database = uri.section('/', -1).section('?', 0, 0);
    TrainingLog log(uri, dir.filePath("outbox.sqlite"));
    Syncs synced(log);
    QSignalSpy status(&log, &TrainingLog::statusChanged);
    ASSERT_TRUE(synced.Next());  // the start-up's
    ASSERT_TRUE(test::Server().Stop());
    log.Log(SampleSet("on-the-clock"));
    ASSERT_TRUE(synced.Next());
    ASSERT_EQ(log.Status().waiting, 1);
    ASSERT_FALSE(status.isEmpty());
    EXPECT_TRUE(status.last().at(0).toString().startsWith("Log: 1 set waiting ("))
        << status.last().at(0).toString().toStdString();

    log.SetSyncInterval(200);
    ASSERT_TRUE(test::Server().Start());
    // Nothing more is asked of the log: no set, no edit, no "send now".
    for (int tries = 0; tries < 100 && log.Status().waiting > 0; ++tries)
        ASSERT_TRUE(synced.Next());
    EXPECT_EQ(log.Status().waiting, 0);
    EXPECT_EQ(Sets(database, "set_uid = 'on-the-clock'"), 1);
    EXPECT_EQ(status.last().at(0).toString(), QString());  // the status bar has nothing to say
}

TEST(TrainingLog, ASetWaitsWhileTheServerIsAwayAndArrivesOnceWhenItIsBack) {
    QTemporaryDir dir;
    const QString uri = test::FreshLog(true, dir);
    ASSERT_FALSE(uri.isEmpty());
    const QString database = uri.section('/', -1).section('?', 0, 0);
    const QString outbox = dir.filePath("station/log/outbox.sqlite");
    {
        TrainingLog log(uri, outbox);
        Syncs synced(log);
        ASSERT_TRUE(synced.Next());  // the start-up's look at the outbox
        log.Log(SampleSet("before"));
        ASSERT_TRUE(synced.Next());
        EXPECT_EQ(log.Status().waiting, 0);
        EXPECT_EQ(Sets(database, "set_uid = 'before'"), 1);

        ASSERT_TRUE(test::Server().Stop());
        log.Log(SampleSet("during"));
        LogEdit rating{LogEdit::Kind::Rating, "during", 0, {}, false, 9, 1, {}, {}};
        log.Edit(rating);
        ASSERT_TRUE(synced.Next());
        ASSERT_TRUE(synced.Next());
        EXPECT_EQ(log.Status().waiting, 2);
        EXPECT_TRUE(log.Status().Text().startsWith(
            "Log: 2 sets waiting (the club server cannot be reached"))
            << log.Status().Text().toStdString();
        ASSERT_TRUE(test::Server().Start());
        // The program ends with both still waiting.
    }
    EXPECT_EQ(Sets(database, "set_uid = 'during'"), 0);

    // The next start sends what waits, the set before its rating.
    TrainingLog log(uri, outbox);
    Syncs synced(log);
    ASSERT_TRUE(synced.Next());
    EXPECT_EQ(log.Status().waiting, 0) << log.Status().why.toStdString();
    EXPECT_TRUE(log.Status().Text().isEmpty());
    EXPECT_EQ(Sets(database, "set_uid = 'during' AND rpe = 9 AND rir = 1"), 1);

    // Sent again (an acknowledgement lost on the way): still once.
    log.Log(SampleSet("during"));
    ASSERT_TRUE(synced.Next());
    log.SyncNow();
    ASSERT_TRUE(synced.Next());
    EXPECT_EQ(Sets(database, "TRUE"), 2);
    EXPECT_EQ(test::Server().Scalar(database, "SELECT COUNT(*) FROM repetitions").toInt(), 8);
}

TEST(TrainingLog, TheProgramFoldersOwnLogTakesASetWithNothingSetUp) {
    QTemporaryDir dir;
    const QString uri = DefaultLogUri(dir.path());
    {
        TrainingLog log(uri, OutboxPath(dir.path()));
        log.Log(SampleSet("local"));
    }  // the end of the program waits for the log's thread
    LogStore store(QStringLiteral("look"));
    LogTarget target;
    QString error;
    ASSERT_TRUE(ParseLogUri(uri, &target, &error));
    ASSERT_TRUE(store.Open(target, &error)) << error.toStdString();
    EXPECT_TRUE(store.Contains(QStringLiteral("local")));
}

TEST(TrainingLog, AnswersTheHistoryWindowFromItsThread) {
    QTemporaryDir dir;
    const QString uri = test::FreshLog(true, dir);
    TrainingLog log(uri, dir.filePath("outbox.sqlite"));
    QSignalSpy read(&log, &TrainingLog::historyRead);
    QSignalSpy athletes(&log, &TrainingLog::athletesRead);
    log.Log(SampleSet("h1", "Cleo"));
    log.RequestAthletes();
    log.RequestHistory("Rowing", "Cleo");
    ASSERT_TRUE(read.wait(30000));
    ASSERT_GE(athletes.count(), 1);
    const auto list = athletes.at(0).at(0).value<std::vector<TeamAthlete>>();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].athlete, QStringLiteral("Cleo"));
    const History history = read.at(0).at(2).value<History>();
    ASSERT_EQ(history.sets.size(), 1u);
    EXPECT_EQ(history.sets[0].repetitions, 4);
    EXPECT_TRUE(read.at(0).at(3).toString().isEmpty());
}

}  // namespace
}  // namespace tavrix

// The training log at a club's scale: 100 athletes with 300 sets each (30,000 sets, about
// 200,000 repetitions), on SQLite and on a PostgreSQL server started here with its normal
// durability (fsync and synchronous commits on; the settings are printed). Prints the time the
// history window takes to open on one athlete, the time `tavrix-log sets` takes for one athlete
// as a whole process, and what a stop's write costs, alone and with eight stations writing at
// once. A stop's write is timed on the station from the call to the acknowledged commit: the
// server's work and the round trip over loopback, on the same two cores as the stations.

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "history/athlete_history_window.h"
#include "log/log_store.h"
#include "log/training_log.h"
#include "support/postgres_server.h"
#include "support/quiet_prompts.h"

namespace tavrix {
namespace {

constexpr int kAthletes = 100;
constexpr int kBatch = 500;

LoggedSet MakeSet(int athlete, int index, const std::string& id) {
    LoggedSet s;
    s.setId = id;
    s.station = "rack " + std::to_string(index % 8 + 1);
    s.team = "Team " + std::to_string(athlete % 5);
    s.athlete = "Athlete " + std::to_string(athlete);
    s.exercise = index % 3 == 0 ? "Squat" : index % 3 == 1 ? "Bench" : "Deadlift";
    s.loadKg = 40 + (index % 12) * 5;
    const int day = index / 3;
    s.started = {2024 + day / 300, 1 + (day / 25) % 12, 1 + day % 25, 8 + index % 3, 10, 0};
    s.ended = s.started;
    s.ended.minute += 1;
    s.recorded = index % 2 == 0;
    s.notes = "notes";
    // 6 or 7 repetitions: 30,000 sets make about 200,000.
    const int reps = 6 + (index % 3 != 0 ? 1 : 0);
    for (int r = 1; r <= reps; ++r) {
        LoggedRepetition rep;
        rep.number = r;
        for (int c = 0; c < kRepetitionColumns; ++c)
            rep.values[static_cast<std::size_t>(c)] = c * 3.5 + r;
        rep.values[kColConcAvgSpeed] = 900 - s.loadKg * 5 - r * 20;
        rep.meanPropulsiveVelocity = 0.8;
        rep.peakVelocity = 1.2;
        rep.meanPower = 500;
        rep.peakPower = 900;
        rep.velocityLoss = r * 2.0;
        rep.cutOff = false;
        s.repetitions.push_back(rep);
    }
    return s;
}

bool Fill(const QString& uri, int setsEach, double* seconds) {
    LogStore store(QStringLiteral("fill"));
    LogTarget target;
    QString error;
    if (!ParseLogUri(uri, &target, &error) || !store.Open(target, &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(uri), qPrintable(error));
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    std::vector<LoggedSet> batch;
    for (int a = 0; a < kAthletes; ++a) {
        for (int i = 0; i < setsEach; ++i) {
            batch.push_back(MakeSet(a, i, "bench-" + std::to_string(a) + "-" + std::to_string(i)));
            if (batch.size() == kBatch || (a == kAthletes - 1 && i == setsEach - 1)) {
                int added = 0, there = 0;
                if (!store.StoreAll(batch, &added, &there, &error)) {
                    std::fprintf(stderr, "filling failed: %s\n", qPrintable(error));
                    return false;
                }
                batch.clear();
            }
        }
    }
    *seconds = timer.nsecsElapsed() / 1e9;
    return true;
}

double HistoryWindowSeconds(const QString& uri, const QTemporaryDir& dir, std::size_t* sets) {
    TrainingLog log(uri, dir.filePath(QStringLiteral("outbox-%1.sqlite").arg(uri.size())));
    QSettings settings(dir.filePath(QStringLiteral("bench.conf")), QSettings::IniFormat);
    QuietPrompts prompts;
    AthleteHistoryWindow window(dir.filePath(QStringLiteral("data")), settings, prompts);
    window.SetLog(&log, true);
    window.show();
    QSignalSpy read(&log, &TrainingLog::historyRead);
    QElapsedTimer timer;
    timer.start();
    window.ShowAthlete(dir.filePath(QStringLiteral("data/Team 2/Athlete 42")));
    read.wait(60000);
    window.repaint();
    const double seconds = timer.nsecsElapsed() / 1e9;
    *sets = window.shownSets().size();
    return seconds;
}

// The median of several runs of the whole process: one run on a shared machine says little.
double SetsToolSeconds(const QString& uri, int* lines, double* fastest, double* slowest) {
    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        QProcess tool;
        tool.start(QStringLiteral(TAVRIX_LOG_TOOL),
                   {QStringLiteral("--log"), uri, QStringLiteral("sets"),
                    QStringLiteral("--athlete"), QStringLiteral("Athlete 42")});
        tool.waitForFinished(60000);
        runs.push_back(timer.nsecsElapsed() / 1e9);
        *lines = static_cast<int>(tool.readAllStandardOutput().count('\n'));
    }
    std::sort(runs.begin(), runs.end());
    *fastest = runs.front();
    *slowest = runs.back();
    return runs[runs.size() / 2];
}

struct StopWrites {
    double medianMs = 0, p95Ms = 0, longestMs = 0;  // every stop
    double longestFirstMs = 0;  // a station's first stop: its statements made, new names added
    double longestLaterMs = 0;  // the stops after it
    int stored = 0, asked = 0;
};

// Each station opens and readies its connection (as a station does when it starts) and then stores
// `each` sets one stop at a time, all stations at once; every stop's write is timed from the call
// to the acknowledged commit.
StopWrites StopWriteTimes(const QString& uri, int stations, int each) {
    std::mutex lock;
    std::vector<double> firsts, laters;
    std::atomic<int> stored{0};
    std::vector<QThread*> threads;
    for (int s = 0; s < stations; ++s) {
        threads.push_back(QThread::create([&, s] {
            LogStore store(QStringLiteral("station-%1").arg(s));
            LogTarget target;
            QString error;
            if (!ParseLogUri(uri, &target, &error) || !store.Open(target, &error) ||
                !store.Warm(&error)) {
                std::fprintf(stderr, "station %d: %s\n", s, qPrintable(error));
                return;
            }
            std::vector<double> mine;
            for (int i = 0; i < each; ++i) {
                const LoggedSet set = MakeSet(s, i,
                                              "stop-" + std::to_string(stations) + "-" +
                                                  std::to_string(s) + "-" + std::to_string(i));
                QElapsedTimer timer;
                timer.start();
                if (store.Store(set, &error) == StoreResult::Added)
                    ++stored;
                else
                    std::fprintf(stderr, "station %d: %s\n", s, qPrintable(error));
                mine.push_back(timer.nsecsElapsed() / 1e6);
            }
            const std::lock_guard<std::mutex> hold(lock);
            firsts.push_back(mine.front());
            laters.insert(laters.end(), mine.begin() + 1, mine.end());
        }));
    }
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    StopWrites w;
    w.asked = stations * each;
    w.stored = stored.load();
    if (firsts.empty() || laters.empty())
        return w;
    std::vector<double> times = firsts;
    times.insert(times.end(), laters.begin(), laters.end());
    std::sort(times.begin(), times.end());
    w.medianMs = times[times.size() / 2];
    w.p95Ms = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    w.longestMs = times.back();
    w.longestFirstMs = *std::max_element(firsts.begin(), firsts.end());
    w.longestLaterMs = *std::max_element(laters.begin(), laters.end());
    return w;
}

void Report(const char* engine, const QString& uri, int setsEach, const QTemporaryDir& dir) {
    double fillSeconds = 0;
    if (!Fill(uri, setsEach, &fillSeconds))
        return;
    std::printf("%s: %d sets logged in %.1f s\n", engine, kAthletes * setsEach, fillSeconds);
    std::size_t shown = 0;
    const double window = HistoryWindowSeconds(uri, dir, &shown);
    std::printf("%s: history window open on one athlete (%zu sets): %.3f s (goal < 0.5 s)\n",
                engine, shown, window);
    int lines = 0;
    double fastest = 0, slowest = 0;
    const double tool = SetsToolSeconds(uri, &lines, &fastest, &slowest);
    std::printf(
        "%s: tavrix-log sets --athlete (%d lines, whole process, median of 7): %.3f s "
        "(%.3f to %.3f; goal < 0.2 s)\n",
        engine, lines, tool, fastest, slowest);
    for (const int stations : {1, 8}) {
        const StopWrites w = StopWriteTimes(uri, stations, 20);
        std::printf(
            "%s: a stop's write, %d station%s at once, 20 sets each (%d of %d stored): median "
            "%.1f ms, 95th percentile %.1f ms, longest %.1f ms%s (a station's first stop at "
            "most %.1f ms, the later ones at most %.1f ms)\n",
            engine, stations, stations == 1 ? "" : "s", w.stored, w.asked, w.medianMs, w.p95Ms,
            w.longestMs,
            // The goal is a club's server; eight stations on one SQLite file wait their turn.
            stations == 8 && std::strcmp(engine, "PostgreSQL") == 0 ? " (goal < 100 ms)" : "",
            w.longestFirstMs, w.longestLaterMs);
    }
}

}  // namespace
}  // namespace tavrix

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int asked = argc > 1 ? std::atoi(argv[1]) : 0;
    const int setsEach = asked > 0 && asked <= 300 ? asked : 300;
    QTemporaryDir dir;
    tavrix::Report("SQLite", QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("log.sqlite")),
                   setsEach, dir);
    tavrix::test::PostgresServer server(true);
    if (!server.Ok()) {
        std::fprintf(stderr, "PostgreSQL did not start: %s\n", qPrintable(server.Diagnostics()));
        return 1;
    }
    // The server as a club would run it: durable commits, nothing traded for speed.
    std::printf(
        "PostgreSQL %s: fsync=%s, synchronous_commit=%s, wal_sync_method=%s, "
        "commit_delay=%s, shared_buffers=%s\n",
        qPrintable(
            server.Scalar(QStringLiteral("postgres"), QStringLiteral("SHOW server_version"))),
        qPrintable(server.Scalar(QStringLiteral("postgres"), QStringLiteral("SHOW fsync"))),
        qPrintable(
            server.Scalar(QStringLiteral("postgres"), QStringLiteral("SHOW synchronous_commit"))),
        qPrintable(
            server.Scalar(QStringLiteral("postgres"), QStringLiteral("SHOW wal_sync_method"))),
        qPrintable(server.Scalar(QStringLiteral("postgres"), QStringLiteral("SHOW commit_delay"))),
        qPrintable(
            server.Scalar(QStringLiteral("postgres"), QStringLiteral("SHOW shared_buffers"))));
    tavrix::Report("PostgreSQL", server.CreateDatabase(QStringLiteral("bench")), setsEach, dir);
    return 0;
}

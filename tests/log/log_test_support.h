#pragma once

// What the training log's tests share: the PostgreSQL server of the test program, a log of
// either kind to open, and a set to store.

#include <QString>
#include <QTemporaryDir>
#include <QUuid>
#include <string>

#include "log/log_store.h"
#include "log/logged_set.h"
#include "log/outbox.h"
#include "support/postgres_server.h"

namespace tavrix::test {

// A fresh, empty log: an SQLite file in a temporary folder or a new database on the server.
inline QString FreshLog(bool postgres, const QTemporaryDir& dir) {
    if (postgres)
        return Server().CreateDatabase(QStringLiteral("log_") +
                                       QUuid::createUuid().toString(QUuid::Id128).left(12));
    return QStringLiteral("sqlite:") +
           dir.filePath(QStringLiteral("log-") + QUuid::createUuid().toString(QUuid::Id128) +
                        QStringLiteral(".sqlite"));
}

inline LoggedSet SampleSet(const std::string& id, const std::string& athlete = "Ann",
                           int repetitions = 4, double firstSpeed = 800) {
    LoggedSet s;
    s.setId = id;
    s.station = "rack 1";
    s.team = "Rowing";
    s.athlete = athlete;
    s.exercise = "Squat";
    s.loadKg = 82.5;
    s.started = {2026, 3, 14, 9, 30, 5};
    s.ended = {2026, 3, 14, 9, 30, 41};
    s.notes = "left knee; tape\r\nslow start";
    s.recorded = true;
    for (int i = 1; i <= repetitions; ++i) {
        LoggedRepetition r;
        r.number = i;
        for (int c = 0; c < kRepetitionColumns; ++c)
            r.values[static_cast<std::size_t>(c)] = c * 10.25 + i;
        // Each repetition a little slower: the best is the first.
        r.values[kColConcAvgSpeed] = firstSpeed - 50 * (i - 1);
        r.note = i == 2 ? "grind; \"ok\"" : "";
        if (i == 1) {
            r.meanPropulsiveVelocity = 0.91;
            r.peakVelocity = 1.42;
            r.meanPower = 702.5;
            r.peakPower = 1490.25;
            r.velocityLoss = 0;
            r.cutOff = false;
        }
        s.repetitions.push_back(r);
    }
    return s;
}

}  // namespace tavrix::test

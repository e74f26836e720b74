#pragma once

// What the club board's tests share: the PostgreSQL server of the test program, a fresh club
// database on it, and a live page's connection read as a list of messages.

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QUuid>
#include <QWebSocket>
#include <memory>

#include "live/station_state.h"
#include "log/log_target.h"
#include "support/postgres_server.h"
#include "support/wait.h"

namespace tavrix::test {

// The server started by the test program's main for all its tests.
PostgresServer& ClubServer();

// A new, empty club database; its URI.
inline QString FreshClubLog() {
    return ClubServer().CreateDatabase(QStringLiteral("club_") +
                                       QUuid::createUuid().toString(QUuid::Id128).left(12));
}

inline LogTarget TargetOf(const QString& uri) {
    LogTarget target;
    ParseLogUri(uri, &target, nullptr);
    return target;
}

inline StationState Rack(const QString& name, int count, const QString& velocity = "0.81") {
    StationState s;
    s.station = name;
    s.team = QStringLiteral("Rowing");
    s.athlete = QStringLiteral("Anna");
    s.exercise = QStringLiteral("Squat");
    s.loadKg = 80;
    s.acquiring = true;
    s.event = StationEvent::Repetition;
    s.count = count;
    s.velocity = velocity.toDouble();
    s.velocityText = velocity;
    s.velocityColour = QStringLiteral("#00ff00");
    return s;
}

// A page's live connection: every message it gets, heartbeats aside.
struct PageClient {
    QWebSocket socket;
    QList<QJsonObject> messages;

    bool Open(quint16 port) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& t) {
            const QJsonObject m = QJsonDocument::fromJson(t.toUtf8()).object();
            if (m[QStringLiteral("type")].toString() != QStringLiteral("beat"))
                messages.append(m);
        });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/live").arg(port)));
        return WaitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000);
    }
    // The latest station message about `station`; empty when none came.
    QJsonObject Latest(const QString& station) const {
        for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
            if ((*it)[QStringLiteral("type")].toString() == QStringLiteral("station") &&
                (*it)[QStringLiteral("station")].toString() == station)
                return *it;
        }
        return {};
    }
    bool Has(const QString& station, int count) const {
        return Latest(station)[QStringLiteral("count")].toInt() == count;
    }
};

}  // namespace tavrix::test

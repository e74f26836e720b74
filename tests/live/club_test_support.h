#pragma once

// What the club board's tests share: the PostgreSQL server of the test program, a fresh club
// database on it, and a live page's connection read as a list of messages.

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSignalSpy>
#include <QThread>
#include <QUuid>
#include <QWebSocket>
#include <memory>

#include "live/club_channel.h"
#include "live/live_server.h"
#include "live/station_state.h"
#include "log/log_target.h"
#include "support/postgres_server.h"
#include "support/wait.h"

namespace tavrix::test {

// A new, empty club database; its URI.
inline QString FreshClubLog() {
    return Server().CreateDatabase(QStringLiteral("club_") +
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

// A station's own board: the live server on its thread, hearing the club.
class Board {
  public:
    explicit Board(ClubChannel& club, LiveServerLimits limits = {}) {
        server_ = new LiveServer(limits);
        server_->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::finished, server_, &QObject::deleteLater);
        thread_.start();
        QObject::connect(&club, &ClubChannel::stationMessage, server_,
                         &LiveServer::TakeStationMessage);
        LiveServer* server = server_;
        QObject::connect(&club, &ClubChannel::linkChanged, server_,
                         [server](bool linked, const QString&) { server->SetClubLink(linked); });
        QSignalSpy listening(server_, &LiveServer::listening);
        LiveServer* s = server_;
        QMetaObject::invokeMethod(s, [s] { s->Listen(QHostAddress::LocalHost, 0, false, {}); });
        WaitUntil([&] { return listening.count() == 1; }, 5000);
        port_ = listening.isEmpty() ? 0 : listening[0][0].value<quint16>();
    }
    ~Board() {
        thread_.quit();
        thread_.wait();
    }
    quint16 Port() const { return port_; }
    void Local(const StationState& state) {
        LiveServer* s = server_;
        QMetaObject::invokeMethod(s, [s, state] { s->TakeLocalStation(state); });
    }

  private:
    QThread thread_;
    LiveServer* server_ = nullptr;
    quint16 port_ = 0;
};

}  // namespace tavrix::test

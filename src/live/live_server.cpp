#include "live/live_server.h"

#include <QDateTime>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>

#include "live/access_key.h"

namespace tavrix {

namespace {

QByteArray Resource(const QString& name) {
    QFile file(QStringLiteral(":/live/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A page with the shared style and script put in its place: one request brings everything,
// and the key in the page's address is the only one ever needed.
QByteArray Assembled(const QString& name) {
    QByteArray page = Resource(name);
    page.replace("/*live.css*/", Resource(QStringLiteral("live.css")));
    page.replace("/*live.js*/", Resource(QStringLiteral("live.js")));
    return page;
}

QHttpServerResponse PageResponse(const QByteArray& page) {
    QHttpServerResponse response(QByteArrayLiteral("text/html; charset=utf-8"), page);
    response.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    response.addHeader(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
    response.addHeader(QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer"));
    // Nothing from anywhere but the page itself and its own live connection.
    response.addHeader(QByteArrayLiteral("Content-Security-Policy"),
                       QByteArrayLiteral("default-src 'none'; script-src 'unsafe-inline'; "
                                         "style-src 'unsafe-inline'; connect-src 'self'; "
                                         "img-src data:; frame-ancestors 'none'"));
    return response;
}

qint64 NowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

LiveServer::LiveServer(LiveServerLimits limits, QObject* parent)
    : QObject(parent), limits_(limits) {}

LiveServer::~LiveServer() {
    Close();
}

QByteArray LiveServer::AthletePage() {
    static const QByteArray page = Assembled(QStringLiteral("athlete.html"));
    return page;
}

QByteArray LiveServer::TeamPage() {
    static const QByteArray page = Assembled(QStringLiteral("team.html"));
    return page;
}

void LiveServer::Listen(const QHostAddress& address, quint16 port, bool keyRequired,
                        const QString& key) {
    Close();
    gate_ = new ConnectionGate(limits_.gate, this);
    gate_->SetAccessKey(keyRequired, key);
    if (!gate_->listen(address, port)) {
        const QString error = gate_->errorString();
        delete gate_;
        gate_ = nullptr;
        emit listenFailed(error);
        return;
    }

    http_ = new QHttpServer(this);
    // Every request is checked again here: a browser may send more than one on a connection
    // the gate let through.
    auto allowed = [this](const QHttpServerRequest& request) {
        return !gate_->KeyRequired() ||
               SameKey(request.query().queryItemValue(QStringLiteral("key")), gate_->AccessKey());
    };
    const bool boardOnly = boardOnly_;
    http_->route(QStringLiteral("/"), [allowed, boardOnly](const QHttpServerRequest& request) {
        return allowed(request) ? PageResponse(boardOnly ? TeamPage() : AthletePage())
                                : QHttpServerResponse(QHttpServerResponse::StatusCode::Forbidden);
    });
    http_->route(QStringLiteral("/team"), [allowed](const QHttpServerRequest& request) {
        return allowed(request) ? PageResponse(TeamPage())
                                : QHttpServerResponse(QHttpServerResponse::StatusCode::Forbidden);
    });
    http_->bind(gate_);

    sockets_ =
        new QWebSocketServer(QStringLiteral("Tavrix"), QWebSocketServer::NonSecureMode, this);
    sockets_->setMaxPendingConnections(limits_.maxLiveClients);
    sockets_->setHandshakeTimeout(std::chrono::milliseconds(limits_.gate.headTimeoutMs));
    connect(gate_, &ConnectionGate::liveRequestArrived, this, &LiveServer::TakeLiveRequest);
    connect(sockets_, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* client = sockets_->nextPendingConnection())
            AddClient(client);
    });

    heartbeat_ = new QTimer(this);
    connect(heartbeat_, &QTimer::timeout, this, [this] {
        QJsonObject beat;
        beat[QStringLiteral("type")] = QStringLiteral("beat");
        beat[QStringLiteral("sentAt")] = static_cast<double>(NowMs());
        Broadcast(QJsonDocument(beat).toJson(QJsonDocument::Compact));
        ForgetSilentStations();
    });
    heartbeat_->start(limits_.heartbeatMs);
    emit listening(gate_->serverPort());
}

void LiveServer::Close() {
    // Deleted at once: Close also runs as the server's thread ends, when a later deletion
    // would never come.
    for (QWebSocket* client : std::as_const(clients_)) {
        client->disconnect(this);
        client->abort();
        delete client;
    }
    clients_.clear();
    delete heartbeat_;
    heartbeat_ = nullptr;
    delete sockets_;
    sockets_ = nullptr;
    delete gate_;  // the page server may hold it as its child: it is let go first
    gate_ = nullptr;
    delete http_;
    http_ = nullptr;
}

void LiveServer::TakeLiveRequest(QTcpSocket* socket) {
    if (!sockets_ || clients_.size() >= limits_.maxLiveClients) {
        socket->abort();
        return;
    }
    sockets_->handleConnection(socket);
}

void LiveServer::AddClient(QWebSocket* client) {
    // The pages only listen: whatever a client sends is read and dropped, and a large
    // frame ends its connection.
    client->setMaxAllowedIncomingFrameSize(1024);
    client->setMaxAllowedIncomingMessageSize(1024);
    clients_.append(client);
    connect(client, &QWebSocket::disconnected, this, [this, client] {
        clients_.removeAll(client);
        client->deleteLater();
        emit liveClientsChanged(static_cast<int>(clients_.size()));
    });
    const qint64 now = NowMs();
    for (const auto& [name, state] : stations_) {
        StationState s = state;
        s.event = StationEvent::State;
        Send(client, StationMessage(s, now));
    }
    if (clubLinked_)
        Send(client, ClubLinkMessage());
    emit liveClientsChanged(static_cast<int>(clients_.size()));
}

QByteArray LiveServer::MessageOf(const StationState& state) const {
    return StationMessage(state, NowMs());
}

void LiveServer::TakeLocalStation(const StationState& state) {
    StationState s = state;
    s.local = true;
    // A renamed station leaves its old tile.
    if (!localStation_.isEmpty() && localStation_ != s.station)
        stations_.erase(localStation_);
    localStation_ = s.station;
    s.heardAtMs = NowMs();
    s.staleAfterMs = limits_.staleAfterMs;
    stations_.insert_or_assign(s.station, s);
    Broadcast(MessageOf(s));
}

void LiveServer::TakeStationMessage(const QByteArray& message) {
    qint64 sentAt = 0;
    auto state = StationFromMessage(message, &sentAt);
    if (!state || state->station == localStation_ || !RoomFor(state->station))
        return;
    state->local = false;
    const qint64 now = NowMs();
    // "So long before sending" by the sender's clock is as long before now by this one.
    if (state->lastRepetitionAtMs > 0 && sentAt > 0) {
        const qint64 before = std::max<qint64>(0, sentAt - state->lastRepetitionAtMs);
        state->lastRepetitionAtMs = std::max<qint64>(1, now - before);
    }
    state->heardAtMs = now;
    state->staleAfterMs = limits_.staleAfterMs;
    stations_.insert_or_assign(state->station, *state);
    Broadcast(MessageOf(*state));
}

bool LiveServer::RoomFor(const QString& station) {
    if (stations_.contains(station) ||
        stations_.size() < static_cast<std::size_t>(limits_.maxStations))
        return true;
    // A full board makes room only by letting go of a station that has gone quiet: a flood of
    // made-up names never pushes out the stations at work.
    QString quietest;
    qint64 heardAt = NowMs() - limits_.staleAfterMs;
    for (const auto& [name, s] : stations_) {
        if (!s.local && s.heardAtMs < heardAt) {
            quietest = s.station;
            heardAt = s.heardAtMs;
        }
    }
    if (quietest.isEmpty())
        return false;
    stations_.erase(quietest);
    QJsonObject gone;
    gone[QStringLiteral("type")] = QStringLiteral("gone");
    gone[QStringLiteral("station")] = quietest;
    Broadcast(QJsonDocument(gone).toJson(QJsonDocument::Compact));
    return true;
}

void LiveServer::ForgetSilentStations() {
    const qint64 before = NowMs() - limits_.forgetAfterMs;
    QStringList silent;
    for (const auto& [name, s] : stations_) {
        if (!s.local && s.heardAtMs < before)
            silent.append(s.station);
    }
    for (const QString& name : std::as_const(silent)) {
        stations_.erase(name);
        QJsonObject gone;
        gone[QStringLiteral("type")] = QStringLiteral("gone");
        gone[QStringLiteral("station")] = name;
        Broadcast(QJsonDocument(gone).toJson(QJsonDocument::Compact));
    }
}

QByteArray LiveServer::ClubLinkMessage() const {
    QJsonObject o;
    o[QStringLiteral("type")] = QStringLiteral("club");
    o[QStringLiteral("club")] = clubLinked_.has_value();
    o[QStringLiteral("linked")] = clubLinked_.value_or(false);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void LiveServer::LeaveClub() {
    const qint64 forgetAfter = limits_.forgetAfterMs;
    limits_.forgetAfterMs = -1;  // every other station, however recently heard
    ForgetSilentStations();
    limits_.forgetAfterMs = forgetAfter;
    if (clubLinked_) {
        clubLinked_.reset();
        Broadcast(ClubLinkMessage());
    }
}

void LiveServer::SetClubLink(bool linked) {
    if (clubLinked_ == linked)
        return;
    clubLinked_ = linked;
    Broadcast(ClubLinkMessage());
}

void LiveServer::Broadcast(const QByteArray& message) {
    const QList<QWebSocket*> clients = clients_;
    for (QWebSocket* client : clients)
        Send(client, message);
}

void LiveServer::Send(QWebSocket* client, const QByteArray& message) {
    // A page that does not read what it is sent is dropped before its backlog grows: the
    // others and the station never wait for it.
    if (client->bytesToWrite() > limits_.maxClientBacklogBytes) {
        client->abort();
        return;
    }
    client->sendTextMessage(QString::fromUtf8(message));
}

}  // namespace tavrix

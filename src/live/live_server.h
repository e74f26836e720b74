#pragma once

// The live pages' server. It lives on a thread of its own: everything reaches it queued, so a
// slow or hostile client costs the user interface and the board's data path nothing. It keeps
// the latest state of every station it has heard of, sends them all to a page as soon as its
// live connection opens, and each new state to every open page.
//
// Station states come from two kinds of source: this station's own (TakeLocalStation, from the
// acquisition) and other stations' messages (TakeStationMessage), such as a club's shared log
// passing on what every station publishes. Both end in the same table and the same pages.

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include "live/connection_gate.h"
#include "live/station_state.h"

class QHttpServer;
class QTimer;
class QWebSocket;
class QWebSocketServer;
class QTcpSocket;

namespace tavrix {

struct LiveServerLimits {
    GateLimits gate;
    int maxLiveClients = 64;
    qint64 maxClientBacklogBytes = 64 * 1024;  // unsent to one page before it is dropped
    int heartbeatMs = 5000;
};

class LiveServer : public QObject {
    Q_OBJECT

  public:
    explicit LiveServer(LiveServerLimits limits = {}, QObject* parent = nullptr);
    ~LiveServer() override;

    // The pages as served: the athlete's display ("/") and the team board ("/team").
    static QByteArray AthletePage();
    static QByteArray TeamPage();

    // Everything below runs on the server's thread; from elsewhere, invoke it queued.

    // Listens on address:port (0: a free port), where key is required when keyRequired.
    // Answers with listening or listenFailed.
    void Listen(const QHostAddress& address, quint16 port, bool keyRequired, const QString& key);
    void Close();

    void TakeLocalStation(const StationState& state);
    // A station message from elsewhere; ignored unless it is one.
    void TakeStationMessage(const QByteArray& message);

    int LiveClients() const { return static_cast<int>(clients_.size()); }

  signals:
    void listening(quint16 port);
    void listenFailed(const QString& error);
    // A page's live connection has opened (for the tests and the dialog's count).
    void liveClientsChanged(int count);

  private:
    void TakeLiveRequest(QTcpSocket* socket);
    void AddClient(QWebSocket* client);
    void Broadcast(const QByteArray& message);
    void Send(QWebSocket* client, const QByteArray& message);
    QByteArray MessageOf(const StationState& state) const;

    LiveServerLimits limits_;
    ConnectionGate* gate_ = nullptr;
    QHttpServer* http_ = nullptr;
    QWebSocketServer* sockets_ = nullptr;
    QTimer* heartbeat_ = nullptr;
    QList<QWebSocket*> clients_;
    QString localStation_;
    QHash<QString, StationState> stations_;
};

}  // namespace tavrix

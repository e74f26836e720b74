#pragma once

// The live pages' server. It lives on a thread of its own: everything reaches it queued, so a
// slow or hostile client costs the user interface and the board's data path nothing. It keeps
// the latest state of every station it has heard of, sends them all to a page as soon as its
// live connection opens, and each new state to every open page.
//
// Station states come from two kinds of source: this station's own (TakeLocalStation, from the
// acquisition) and other stations' messages (TakeStationMessage), such as a club's shared log
// passing on what every station publishes. Both end in the same table and the same pages.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <map>
#include <optional>

#include "live/connection_gate.h"
#include "live/station_state.h"

class QHttpServer;
class QTimer;
class QWebSocket;
class QWebSocketServer;
class QTcpSocket;

namespace tavrix {

inline constexpr int kStationPresenceMs = 15000;

struct LiveServerLimits {
    GateLimits gate;
    int maxLiveClients = 64;
    qint64 maxClientBacklogBytes = 64 * 1024;  // unsent to one page before it is dropped
    int heartbeatMs = 5000;
    // Other stations: at most this many tiles, and a station heard of no more for this long
    // leaves the board (a page shows it stale long before, from the time it was last heard).
    int maxStations = 64;
    qint64 forgetAfterMs = 2 * 60 * 60 * 1000;
    // How long another station may stay silent before a page shows its tile as stale. A
    // station of a club publishes its state at least every kStationPresenceMs, so three missed
    // in a row mean it, or the club's server, is gone.
    qint64 staleAfterMs = 3 * kStationPresenceMs;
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
    // A board without a station of its own (tavrix-log serve): "/" is the team board too.
    // Takes effect at the next Listen.
    void SetBoardOnly(bool on) { boardOnly_ = on; }

    void TakeLocalStation(const StationState& state);
    // A station message from elsewhere; ignored unless it is one. Its times are taken as
    // the sender's clock and moved onto this one's: two computers' clocks need not agree.
    void TakeStationMessage(const QByteArray& message);
    // Whether the other stations' states can come in (a club's server reached); the team
    // board says so when they cannot. Only the fact goes to the pages, never the reason, which
    // may name the server.
    void SetClubLink(bool linked);
    // No club any more (the log is this computer's again): the other stations leave.
    void LeaveClub();
    // Forgets the other stations silent for longer than the limit; the heartbeat runs it.
    void ForgetSilentStations();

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
    QByteArray ClubLinkMessage() const;
    bool RoomFor(const QString& station);

    LiveServerLimits limits_;
    ConnectionGate* gate_ = nullptr;
    QHttpServer* http_ = nullptr;
    QWebSocketServer* sockets_ = nullptr;
    QTimer* heartbeat_ = nullptr;
    QList<QWebSocket*> clients_;
    QString localStation_;
    // By name; in order, so a page that opens gets the tiles in the same order every time.
    std::map<QString, StationState> stations_;
    bool boardOnly_ = false;
    std::optional<bool> clubLinked_;  // nothing: no club to hear from
};

}  // namespace tavrix

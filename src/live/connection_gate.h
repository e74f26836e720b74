#pragma once

// The door of the live pages: every connection waits here until its request head has come
// whole, and only then goes on, to the page server or to the live updates' WebSocket. A head
// too long, badly formed, too slow to come, or without the access key where one is needed, is
// answered here and closed, so nothing of a stranger's request reaches the pages. The number
// of connections is bounded, and so is the time any plain page request may hold one.

#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVector>

namespace tavrix {

struct GateLimits {
    int maxConnections = 128;    // every open connection, pages and live updates together
    int headTimeoutMs = 5000;    // to send the whole request head
    int pageLifetimeMs = 15000;  // a page connection is closed after this, idle or not
    qint64 readBufferBytes = 64 * 1024;
};

class ConnectionGate : public QTcpServer {
    Q_OBJECT

  public:
    explicit ConnectionGate(GateLimits limits, QObject* parent = nullptr);

    // With required, a request gets through only with this key in its address.
    void SetAccessKey(bool required, const QString& key);
    bool KeyRequired() const { return keyRequired_; }
    const QString& AccessKey() const { return key_; }

    // The path whose requests are WebSocket upgrades for the live updates.
    static QString LivePath() { return QStringLiteral("/live"); }

    int OpenConnections();

  signals:
    // A live-updates request with its head still unread in the socket. The receiver takes
    // the socket over (QWebSocketServer::handleConnection).
    void liveRequestArrived(QTcpSocket* socket);

  protected:
    void incomingConnection(qintptr handle) override;

  private:
    void Examine(QTcpSocket* socket);
    void Refuse(QTcpSocket* socket, const char* statusLine);

    GateLimits limits_;
    bool keyRequired_ = false;
    QString key_;
    QVector<QPointer<QTcpSocket>> sockets_;
};

}  // namespace tavrix

#include "live/connection_gate.h"

#include <QTimer>

#include "live/access_key.h"
#include "live/request_head.h"

namespace tavrix {

namespace {

// The deadline of a connection: a child of its socket, so it goes with it.
const char* const kDeadlineName = "gateDeadline";

void SetDeadline(QTcpSocket* socket, int ms) {
    auto* deadline =
        socket->findChild<QTimer*>(QString::fromLatin1(kDeadlineName), Qt::FindDirectChildrenOnly);
    if (!deadline) {
        deadline = new QTimer(socket);
        deadline->setObjectName(QString::fromLatin1(kDeadlineName));
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
    }
    deadline->start(ms);
}

void ClearDeadline(QTcpSocket* socket) {
    if (auto* deadline = socket->findChild<QTimer*>(QString::fromLatin1(kDeadlineName),
                                                    Qt::FindDirectChildrenOnly))
        deadline->stop();
}

}  // namespace

ConnectionGate::ConnectionGate(GateLimits limits, QObject* parent)
    : QTcpServer(parent), limits_(limits) {}

void ConnectionGate::SetAccessKey(bool required, const QString& key) {
    keyRequired_ = required;
    key_ = key;
}

int ConnectionGate::OpenConnections() {
    sockets_.removeIf([](const QPointer<QTcpSocket>& s) {
        return s.isNull() || s->state() == QAbstractSocket::UnconnectedState;
    });
    return static_cast<int>(sockets_.size());
}

void ConnectionGate::incomingConnection(qintptr handle) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    if (OpenConnections() >= limits_.maxConnections) {
        // Full: the newcomer is closed at once, the pages already open go on.
        socket->abort();
        socket->deleteLater();
        return;
    }
    sockets_.append(socket);
    socket->setReadBufferSize(limits_.readBufferBytes);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Examine(socket); });
    SetDeadline(socket, limits_.headTimeoutMs);
}

void ConnectionGate::Refuse(QTcpSocket* socket, const char* statusLine) {
    socket->disconnect(this);
    socket->write(statusLine);
    socket->write("\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
    // A client that does not take the answer does not keep the connection either.
    SetDeadline(socket, 1000);
}

void ConnectionGate::Examine(QTcpSocket* socket) {
    // The head stays in the socket for whoever takes the request: only a copy is read.
    const QByteArray bytes = socket->peek(static_cast<qint64>(kMaxRequestHeadBytes) + 1);
    const RequestHead head = ParseRequestHead(std::string_view(bytes.constData(), bytes.size()));
    switch (head.status) {
        case HeadStatus::Incomplete:
            if (socket->bytesAvailable() >= limits_.readBufferBytes)
                Refuse(socket, "HTTP/1.1 431 Request Header Fields Too Large");
            return;
        case HeadStatus::TooLarge:
            Refuse(socket, "HTTP/1.1 431 Request Header Fields Too Large");
            return;
        case HeadStatus::Malformed:
            Refuse(socket, "HTTP/1.1 400 Bad Request");
            return;
        case HeadStatus::Complete:
            break;
    }
    // Off loopback the key decides; on loopback only a request addressed to loopback gets in.
    const bool allowed = keyRequired_
                             ? head.hasKey && SameKey(QString::fromStdString(head.key), key_)
                             : head.host.empty() || IsLoopbackHost(head.host);
    if (!allowed) {
        Refuse(socket, "HTTP/1.1 403 Forbidden");
        return;
    }
    if (head.method != "GET" && head.method != "HEAD") {
        Refuse(socket, "HTTP/1.1 405 Method Not Allowed");
        return;
    }

    socket->disconnect(this);
    if (QString::fromStdString(head.path) == LivePath()) {
        // Live updates stay open as long as the page does.
        ClearDeadline(socket);
        emit liveRequestArrived(socket);
    } else {
        SetDeadline(socket, limits_.pageLifetimeMs);
        addPendingConnection(socket);
        emit newConnection();
    }
    // The head is still waiting in the socket: the new owner reads it now.
    emit socket->readyRead();
}

}  // namespace tavrix

// The live pages' server on its own thread, on a real loopback port, with raw clients: what
// it lets through, what it refuses, and what it sends.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <memory>

#include "live/live_server.h"
#include "live/station_state.h"
#include "support/wait.h"

namespace tavrix {
namespace {

using test::WaitUntil;

// A fixed 22-character key, the same length as the generated keys checked in the browser tests.
const QString kKey = QStringLiteral("s3cretKey_0123456789ab");

// What a raw client gets for `request`: everything until the server closes the connection,
// or one whole answer when the server keeps the connection for more.
struct Exchange {
    // Every byte read until Send stopped waiting, including the bytes read after the wait ended.
    QByteArray received;
    // True only when the socket was found unconnected, so false also covers a time-out or a
    // connection that never opened.
    bool closedByServer = false;
};

// An answer is whole once its head has ended and Content-Length body bytes have followed. For
// example, with the blank line at 100 and a length of 50, it needs 154 bytes. With no
// Content-Length in the head the answer never counts as whole, so Send waits for a close or the
// time-out.
bool WholeAnswer(const QByteArray& received) {
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // The match is done on a lower-cased copy so any capitalisation is found, and a match after
    // the head's end belongs to the body. The 15 below is the length of "content-length:".
    const qsizetype at = received.toLower().indexOf("content-length:");
    if (at < 0 || at > end)
        return false;
    const qsizetype eol = received.indexOf("\r\n", at);
    const qsizetype length = received.mid(at + 15, eol - at - 15).trimmed().toLongLong();
    return received.size() >= end + 4 + length;
}

enum class Until { Answered, Closed };

// Reads inside the polling predicate, so bytes that come just before the close are kept, and reads
// once more after the wait. If the connection does not open within 5 s, an empty exchange with
// closedByServer false comes back.
Exchange Send(quint16 port, const QByteArray& request, Until until = Until::Closed,
              int timeoutMs = 5000) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    Exchange e;
    if (!WaitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
        return e;
    socket.write(request);
    WaitUntil(
        [&] {
            e.received += socket.readAll();
            e.closedByServer = socket.state() == QAbstractSocket::UnconnectedState;
            // Until::Closed waits for the server to close. Until::Answered also stops at a whole
            // answer, for a server that keeps the connection for more.
            return e.closedByServer || (until == Until::Answered && WholeAnswer(e.received));
        },
        timeoutMs);
    e.received += socket.readAll();
    return e;
}

// A station at work with fixed figures. Only the name and the count vary between callers.
StationState Station(const QString& name, int count) {
    StationState s;
    s.station = name;
    s.athlete = QStringLiteral("Anna");
    s.exercise = QStringLiteral("Squat");
    s.loadKg = 80;
    s.acquiring = true;
    s.event = StationEvent::Repetition;
    s.count = count;
    s.velocity = 0.81;
    s.velocityText = QStringLiteral("0.81");
    s.velocityColour = QStringLiteral("#00ff00");
    return s;
}

class LiveServerTest : public ::testing::Test {
  protected:
    // The server has no parent and is moved to thread_, and its deletion is tied to the thread
    // finishing. Listen runs in the server's thread, on port 0 so that a free port is taken. The
    // spy is made before Listen is queued, so the listening signal cannot be missed. A failed
    // ASSERT returns only from this helper.
    void StartServer(bool keyRequired, LiveServerLimits limits = {}) {
        server_ = new LiveServer(limits);
        server_->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::finished, server_, &QObject::deleteLater);
        thread_.start();
        QSignalSpy listening(server_, &LiveServer::listening);
        OnServer([=](LiveServer& s) { s.Listen(QHostAddress::LocalHost, 0, keyRequired, kKey); });
        ASSERT_TRUE(WaitUntil([&] { return listening.count() == 1; }, 5000));
        // The first argument of the first listening signal is the port the server took.
        port_ = listening[0][0].value<quint16>();
    }
    // The server's thread has to stop and be joined before the fixture's members, the thread among
    // them, are destroyed.
    ~LiveServerTest() override {
        thread_.quit();
        thread_.wait();
    }
    // The call is queued on the server object, so f runs in the server's thread and not the
    // test's. f is copied into the queued functor.
    template <typename F>
    void OnServer(F f) {
        LiveServer* s = server_;
        QMetaObject::invokeMethod(
            s, [s, f] { f(*s); }, Qt::QueuedConnection);
    }
    // A live connection as a page opens it; null when it did not open.
    std::unique_ptr<QWebSocket> OpenLive(const QString& query, QList<QJsonObject>* messages) {
        auto socket = std::make_unique<QWebSocket>();
        QObject::connect(
            socket.get(), &QWebSocket::textMessageReceived, [messages](const QString& t) {
                const QJsonObject message = QJsonDocument::fromJson(t.toUtf8()).object();
                if (message["type"].toString() == "station")  // not the heartbeats
                    messages->append(message);
            });
        socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/live%2").arg(port_).arg(query)));
        if (!WaitUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 5000))
            return nullptr;
        return socket;
    }

    QThread thread_;
    LiveServer* server_ = nullptr;
    quint16 port_ = 0;
};

// The exact bytes of a refusal: an empty body, with the connection closed.
const QByteArray kForbidden =
    "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

TEST_F(LiveServerTest, OnANetworkAddressEveryRequestWithoutTheKeyGets403AndNothingElse) {
    StartServer(true);
    // Unknown paths, a POST, a wrong key, the key short by its last character, and a websocket
    // upgrade without the key all get the same 403. None of them gets a 404 or a 405 first.
    const QByteArray refused[] = {
        "GET / HTTP/1.1\r\nHost: a\r\n\r\n",
        "GET /team HTTP/1.1\r\nHost: a\r\n\r\n",
        "GET /?key=wrong HTTP/1.1\r\nHost: a\r\n\r\n",
        "GET /?key=" + kKey.left(21).toLatin1() + " HTTP/1.1\r\n\r\n",
        "GET /live HTTP/1.1\r\nHost: a\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
        "GET /nothing-here HTTP/1.1\r\n\r\n",
        "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc",
    };
    for (const QByteArray& request : refused) {
        SCOPED_TRACE(request.toStdString());
        const Exchange e = Send(port_, request);
        EXPECT_EQ(e.received, kForbidden);
        EXPECT_TRUE(e.closedByServer);
    }
    QList<QJsonObject> messages;
    // Without the key the live connection never opens, so OpenLive returns null.
    EXPECT_EQ(OpenLive(QString(), &messages), nullptr);

    // With the key: both pages, and the live connection.
    for (const char* path : {"/", "/team"}) {
        // Until::Answered, because an accepted request may leave the connection open.
        const Exchange e = Send(
            port_,
            QByteArray("GET ") + path + "?key=" + kKey.toLatin1() + " HTTP/1.1\r\nHost: a\r\n\r\n",
            Until::Answered);
        EXPECT_TRUE(e.received.startsWith("HTTP/1.1 200")) << e.received.left(200).toStdString();
        EXPECT_TRUE(e.received.contains("new WebSocket")) << path;
        // Access rests on the key in the address alone, and no cookie is ever set.
        EXPECT_FALSE(e.received.toLower().contains("set-cookie"));
    }
    EXPECT_NE(OpenLive(QStringLiteral("?key=") + kKey, &messages), nullptr);
}

TEST_F(LiveServerTest, OnLoopbackThePagesNeedNoKeyAndUnknownPathsAreNotFound) {
    StartServer(false);
    const Exchange page = Send(port_, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", Until::Answered);
    EXPECT_TRUE(page.received.startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(page.received.contains("Content-Security-Policy"));
    // The shared script and style are in the page: nothing else is ever fetched.
    EXPECT_FALSE(page.received.contains("/*live.js*/"));
    EXPECT_FALSE(page.received.contains("src=\"http"));
    const Exchange missing =
        Send(port_, "GET /etc/passwd HTTP/1.1\r\nHost: localhost\r\n\r\n", Until::Answered);
    // With no key required, an unknown path is answered 404 instead of 403, here with Host
    // "localhost".
    EXPECT_TRUE(missing.received.startsWith("HTTP/1.1 404")) << missing.received.toStdString();
    // A page elsewhere whose name was made to resolve to 127.0.0.1 reads nothing.
    const Exchange rebound = Send(port_, "GET / HTTP/1.1\r\nHost: evil.example:8080\r\n\r\n");
    EXPECT_EQ(rebound.received, kForbidden);
}

TEST_F(LiveServerTest, MalformedLongAndSlowRequestsAreAnsweredAndClosed) {
    LiveServerLimits limits;
    // A 300 ms head time-out lets the slow case below end well within Send's 5 s.
    limits.gate.headTimeoutMs = 300;
    StartServer(false, limits);
    struct Case {
        const char* what;
        QByteArray request;
        QByteArray statusLine;
    };
    // Each case must get its status line and then a close. The long header is 100000 bytes in a
    // single field.
    const Case cases[] = {
        {"malformed", "HELLO\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {"binary", QByteArray("\x16\x03\x01\x00\xff\r\n\r\n", 9), "HTTP/1.1 400 Bad Request\r\n"},
        {"long header", "GET / HTTP/1.1\r\nX: " + QByteArray(100000, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
        {"not a reading method", "DELETE / HTTP/1.1\r\n\r\n",
         "HTTP/1.1 405 Method Not Allowed\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Exchange e = Send(port_, c.request);
        EXPECT_TRUE(e.received.startsWith(c.statusLine)) << e.received.left(100).toStdString();
        EXPECT_TRUE(e.closedByServer);
    }
    // Half a head, then nothing: closed without an answer once its time is up.
    const Exchange slow = Send(port_, "GET / HTTP/1.1\r\nHost:");
    EXPECT_TRUE(slow.closedByServer);
    EXPECT_TRUE(slow.received.isEmpty());
}

TEST_F(LiveServerTest, ConnectionsBeyondTheBoundAreClosedAndTheOthersStayServed) {
    LiveServerLimits limits;
    // Four idle connections that never send anything fill every slot.
    limits.gate.maxConnections = 4;
    StartServer(false, limits);
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, port_);
        ASSERT_TRUE(
            WaitUntil([&] { return idle.back()->state() == QAbstractSocket::ConnectedState; }));
    }
    // Events run for 200 ms so the server has counted all four before the fifth connection
    // arrives.
    test::RunEventsFor(200);
    // The fifth connection is closed without a single byte of answer.
    const Exchange fifth = Send(port_, "GET / HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(fifth.closedByServer);
    EXPECT_TRUE(fifth.received.isEmpty());
    // One of the four goes: there is room again.
    idle.front()->abort();
    test::RunEventsFor(200);
    const Exchange again = Send(port_, "GET / HTTP/1.1\r\n\r\n", Until::Answered);
    EXPECT_TRUE(again.received.startsWith("HTTP/1.1 200"));
}

// A new page first gets every known station and then each new state as it comes, from the local
// station or from the club's messages.
TEST_F(LiveServerTest, APageGetsEveryStationAtOnceThenEachNewStateFromEitherSource) {
    StartServer(false);
    OnServer([](LiveServer& s) { s.TakeLocalStation(Station(QStringLiteral("Rack 1"), 3)); });
    const QByteArray foreign = StationMessage(Station(QStringLiteral("Rack 2"), 5), 1);
    // This message comes from another source, so its station is not local.
    OnServer([foreign](LiveServer& s) { s.TakeStationMessage(foreign); });

    QList<QJsonObject> messages;
    auto page = OpenLive(QString(), &messages);
    ASSERT_NE(page, nullptr);
    // The first messages a page gets are one per known station, two here.
    ASSERT_TRUE(WaitUntil([&] { return messages.size() >= 2; }, 5000));
    QHash<QString, QJsonObject> byStation;
    for (const QJsonObject& m : messages)
        byStation.insert(m["station"].toString(), m);
    EXPECT_TRUE(byStation["Rack 1"]["local"].toBool());
    EXPECT_EQ(byStation["Rack 1"]["count"].toInt(), 3);
    EXPECT_FALSE(byStation["Rack 2"]["local"].toBool());
    EXPECT_EQ(byStation["Rack 2"]["count"].toInt(), 5);
    // Those first messages carry event "state", while a live update carries its own event,
    // "repetition" below.
    EXPECT_EQ(byStation["Rack 1"]["event"].toString(), "state");

    // Another source cannot pass itself off as this station, nor send what is not a state.
    const QByteArray impostor = StationMessage(Station(QStringLiteral("Rack 1"), 99), 1);
    OnServer([impostor](LiveServer& s) {
        s.TakeStationMessage(impostor);
        s.TakeStationMessage("{not json");
        s.TakeStationMessage(R"({"type":"station","station":"   "})");
        s.TakeStationMessage(R"({"type":"other","station":"Rack 9"})");
    });
    OnServer([](LiveServer& s) { s.TakeLocalStation(Station(QStringLiteral("Rack 1"), 4)); });
    ASSERT_TRUE(WaitUntil([&] { return messages.size() >= 3; }, 5000));
    // After the third message, 200 ms more so that any message sent late is also counted.
    test::RunEventsFor(200);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[2]["count"].toInt(), 4);
    EXPECT_EQ(messages[2]["event"].toString(), "repetition");
}

TEST_F(LiveServerTest, APageThatNeverReadsIsDroppedAndTheOthersGoOn) {
    LiveServerLimits limits;
    // The server gives up on a client once 256 KiB waits unsent for it.
    limits.maxClientBacklogBytes = 256 * 1024;
    StartServer(false, limits);
    // A client that completes the handshake, then never reads again.
    QTcpSocket stuck;
    // A one-byte read buffer stops the socket from draining the kernel's buffers, so the server's
    // backlog for it keeps growing.
    stuck.setReadBufferSize(1);
    stuck.connectToHost(QHostAddress::LocalHost, port_);
    ASSERT_TRUE(WaitUntil([&] { return stuck.state() == QAbstractSocket::ConnectedState; }));
    stuck.write(
        "GET /live HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    QSignalSpy clients(server_, &LiveServer::liveClientsChanged);
    // The first argument of liveClientsChanged is the number of live clients.
    ASSERT_TRUE(WaitUntil([&] { return clients.count() >= 1; }, 5000));

    QList<QJsonObject> messages;
    auto reader = OpenLive(QString(), &messages);
    ASSERT_NE(reader, nullptr);
    // Two clients now: the stuck one and the reader.
    ASSERT_TRUE(WaitUntil([&] { return clients.last()[0].toInt() == 2; }, 5000));
    // Far more than the kernel's buffers hold, in bursts a reading page keeps up with.
    constexpr int kStates = 20000;
    constexpr int kBurst = 50;
    OnServer([](LiveServer& s) {
        // The timer has the server as parent, so it ticks in the server's thread, and it deletes
        // itself after the last burst. sent is shared so the count carries over from tick to tick.
        auto* timer = new QTimer(&s);
        auto sent = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, &s, [&s, timer, sent] {
            StationState state = Station(QStringLiteral("Rack 1"), 0);
            state.athlete = QString(150, QLatin1Char('A'));
            for (int i = 0; i < kBurst; ++i) {
                state.count = ++*sent;
                s.TakeLocalStation(state);
            }
            if (*sent >= kStates)
                timer->deleteLater();
        });
        timer->start(1);
    });
    // The last state counts 20000, and up to 90 s is allowed for all of them.
    ASSERT_TRUE(WaitUntil(
        [&] { return !messages.isEmpty() && messages.back()["count"].toInt() == kStates; }, 90000));
    // The stuck one was let go; the reader got every state in order.
    EXPECT_TRUE(WaitUntil([&] { return clients.last()[0].toInt() == 1; }, 5000));
    // Each count is one more than the one before, so nothing was lost or reordered for the reader.
    for (qsizetype i = 1; i < messages.size(); ++i)
        ASSERT_EQ(messages[i]["count"].toInt(), messages[i - 1]["count"].toInt() + 1);
}

}  // namespace
}  // namespace tavrix

namespace tavrix {
namespace {

TEST_F(LiveServerTest, OtherStationsComeOnThisClockAndQuietOrSurplusOnesLeaveTheBoard) {
    LiveServerLimits limits;
    // Room for three stations, a heartbeat every 100 ms, and stations silent for 1.5 s forgotten.
    limits.maxStations = 3;
    limits.heartbeatMs = 100;
    limits.forgetAfterMs = 1500;
    StartServer(false, limits);
    QList<QJsonObject> messages;  // every kind but the heartbeats
    QWebSocket page;
    QObject::connect(&page, &QWebSocket::textMessageReceived, [&](const QString& t) {
        const QJsonObject m = QJsonDocument::fromJson(t.toUtf8()).object();
        if (m["type"].toString() != "beat")
            messages.append(m);
    });
    page.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/live").arg(port_)));
    ASSERT_TRUE(WaitUntil([&] { return page.state() == QAbstractSocket::ConnectedState; }));
    // The newest message of a type for a station, searched from the end, or an empty object. Club
    // messages have no station, and the missing field reads as an empty string, which matches
    // QString().
    const auto latest = [&](const QString& type, const QString& station) {
        for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
            if ((*it)["type"].toString() == type && (*it)["station"].toString() == station)
                return *it;
        }
        return QJsonObject();
    };

    OnServer([](LiveServer& s) { s.TakeLocalStation(Station(QStringLiteral("Home"), 1)); });
    // A station whose clock is an hour behind this one's, its last repetition 10 s before it
    // sent: 10 s ago here.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    StationState behind = Station(QStringLiteral("Rack 2"), 5);
    // Worked through: the message is stamped now − 3600000 and its repetition is at now − 3610000,
    // 10000 ms earlier. On this clock that gives heardAt ≈ now and lastRepetitionAt ≈ now − 10000,
    // each within 1000 ms.
    behind.lastRepetitionAtMs = now - 3600 * 1000 - 10000;
    const QByteArray fromBehind = StationMessage(behind, now - 3600 * 1000);
    const QByteArray third = StationMessage(Station(QStringLiteral("Rack 3"), 1), now);
    // Home, Rack 2 and Rack 3 already fill the three places, so Rack 4 gets none.
    const QByteArray surplus = StationMessage(Station(QStringLiteral("Rack 4"), 1), now);
    OnServer([=](LiveServer& s) {
        s.TakeStationMessage(fromBehind);
        s.TakeStationMessage(third);
        s.TakeStationMessage(surplus);  // the board is full of stations at work
        s.SetClubLink(false);
    });
    // The club message is queued after the three station messages in the same call, and the test
    // waits for it before looking for the stations.
    ASSERT_TRUE(WaitUntil([&] { return !latest("club", QString()).isEmpty(); }, 5000));
    const QJsonObject rack2 = latest("station", "Rack 2");
    ASSERT_FALSE(rack2.isEmpty());
    EXPECT_NEAR(rack2["lastRepetitionAt"].toDouble(), static_cast<double>(now - 10000), 1000);
    EXPECT_NEAR(rack2["heardAt"].toDouble(), static_cast<double>(now), 1000);
    EXPECT_FALSE(latest("station", "Rack 3").isEmpty());
    EXPECT_TRUE(latest("station", "Rack 4").isEmpty());
    // The club message says there is a club, and that it is not linked.
    EXPECT_TRUE(latest("club", QString())["club"].toBool());
    EXPECT_FALSE(latest("club", QString())["linked"].toBool());

    // Silent past the limit: the other stations leave, this one stays.
    ASSERT_TRUE(WaitUntil(
        [&] { return !latest("gone", "Rack 2").isEmpty() && !latest("gone", "Rack 3").isEmpty(); },
        5000));
    // The local station is never forgotten, however long it is quiet.
    EXPECT_TRUE(latest("gone", "Home").isEmpty());
    // A page that opens now gets this station alone, and the club's link as it stands.
    QList<QJsonObject> later;
    auto second = OpenLive(QString(), &later);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !later.isEmpty(); }, 5000));
    test::RunEventsFor(200);
    // A page opened now gets only the local station's state; the other stations are no longer
    // sent.
    ASSERT_EQ(later.size(), 1);
    EXPECT_EQ(later[0]["station"].toString(), "Home");
}

}  // namespace
}  // namespace tavrix

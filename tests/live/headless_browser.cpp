/*
 * Starts a headless chromium with a fresh profile in a temporary folder and reads back, from that
 * profile, the DevTools port the browser picked. It then asks that port over HTTP for the page
 * target and attaches a websocket to it. Every later request goes through Call, which sends one
 * JSON command with a new id and runs the event loop until the reply with that id comes or time
 * runs out. Open, Evaluate and Screenshot do nothing unless the constructor got as far as a valid
 * socket, and Open relies on WaitFor, which relies on Evaluate. Each failed start-up step leaves
 * its reason in diagnostics_ and returns early.
 */
#include "headless_browser.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTimer>

#include "support/wait.h"

namespace tavrix::test {

namespace {

// The DevTools answers on loopback only; a plain GET of its target list.
QByteArray GetLoopback(quint16 port, const QString& path) {
    // The manager lives on the stack, so the reply is read here or given up before the function
    // returns. deleteLater leaves the reply's deletion to the event loop.
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path))));
    // Polls for up to 10 s. On time-out the body is empty, and the caller's JSON parse then gives
    // an empty array.
    WaitUntil([&] { return reply->isFinished(); }, 10000);
    const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return body;
}

}  // namespace

// Tries the two names in this order and returns the first one found on PATH, or an empty string
// when neither is found.
QString HeadlessBrowser::Program() {
    for (const char* name : {"chromium", "chromium-browser"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// Each step needs the one before it: launch, read the port file, find the page target, open the
// socket, enable page events. On failure a message is stored and the constructor returns, leaving
// page_ null so that Ready is false.
HeadlessBrowser::HeadlessBrowser() {
    const QString program = Program();
    if (program.isEmpty()) {
        diagnostics_ = QStringLiteral("no chromium on PATH");
        return;
    }
    // With both channels merged, the start-up failure message below can quote everything the
    // browser printed.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // With port 0 the browser chooses a free debugging port itself, so the port has to be read
    // back from the profile. Because each instance gets its own temporary profile, every browser
    // starts from an empty state.
    process_.start(program,
                   {
                       QStringLiteral("--headless=new"),
                       QStringLiteral("--no-sandbox"),  // the tests may run as root
                       QStringLiteral("--disable-gpu"),
                       QStringLiteral("--no-first-run"),
                       QStringLiteral("--no-default-browser-check"),
                       QStringLiteral("--disable-background-networking"),
                       QStringLiteral("--disable-component-update"),
                       QStringLiteral("--disable-sync"),
                       QStringLiteral("--disable-default-apps"),
                       QStringLiteral("--disable-extensions"),
                       QStringLiteral("--disable-breakpad"),
                       QStringLiteral("--disable-crash-reporter"),
                       QStringLiteral("--no-pings"),
                       QStringLiteral("--disable-domain-reliability"),
                       QStringLiteral("--disable-client-side-phishing-detection"),
                       QStringLiteral("--disable-features=Translate,OptimizationHints,MediaRouter,"
                                      "DialMediaRouteProvider,InterestFeedContentSuggestions"),
                       // Names never resolve: nothing but the loopback addresses is reachable.
                       QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"),
                       QStringLiteral("--remote-debugging-address=127.0.0.1"),
                       QStringLiteral("--remote-debugging-port=0"),
                       QStringLiteral("--window-size=1280,800"),
                       QStringLiteral("--user-data-dir=") + profile_.path(),
                       QStringLiteral("about:blank"),
                   });
    // The browser writes the port it took into its profile.
    QFile portFile(profile_.filePath(QStringLiteral("DevToolsActivePort")));
    // The size check, and not existence alone, guards against reading the file before its contents
    // are written. The 30 s limit leaves room for a slow first start.
    if (!WaitUntil([&] { return portFile.exists() && portFile.size() > 0; }, 30000)) {
        diagnostics_ =
            QStringLiteral("chromium did not start: ") + QString::fromLocal8Bit(process_.readAll());
        return;
    }
    // The first line holds the port. toUInt gives 0 for an unreadable line, and the cast keeps
    // only the low 16 bits.
    if (portFile.open(QIODevice::ReadOnly))
        port_ = static_cast<quint16>(portFile.readLine().trimmed().toUInt());

    // The page it opened with.
    QString pageSocket;
    // Re-fetches the target list until a target of type page is listed, for up to 20 s. Each fetch
    // can itself take up to 10 s. When several pages are listed, the last one in the list is the
    // one kept.
    WaitUntil(
        [&] {
            const QJsonArray targets =
                QJsonDocument::fromJson(GetLoopback(port_, "/json/list")).array();
            for (const QJsonValue& t : targets) {
                if (t[QStringLiteral("type")].toString() == QLatin1String("page"))
                    pageSocket = t[QStringLiteral("webSocketDebuggerUrl")].toString();
            }
            return !pageSocket.isEmpty();
        },
        20000);
    if (pageSocket.isEmpty()) {
        diagnostics_ = QStringLiteral("no page target on DevTools port %1").arg(port_);
        return;
    }
    page_ = std::make_unique<QWebSocket>();
    page_->open(QUrl(pageSocket));
    // On failure page_ is reset, so Ready reports false instead of depending on a half-open
    // socket.
    if (!WaitUntil([&] { return page_->isValid(); }, 10000)) {
        diagnostics_ = QStringLiteral("could not attach to ") + pageSocket;
        page_.reset();
        return;
    }
    // The reply is not checked. Ready depends only on the socket.
    Call(*page_, QStringLiteral("Page.enable"), {}, 10000);
}

// The socket is closed first, while the browser is still running. If the browser does not exit
// within 5 s of terminate, it is killed, and the code waits up to 2 s more for it to go.
HeadlessBrowser::~HeadlessBrowser() {
    page_.reset();
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(2000);
    }
}

// Every command takes the next id, so its reply can be told apart from events and from late
// replies to earlier commands. The handler captures locals by reference, so it is disconnected on
// every path before returning. On time-out the result is an empty object.
QJsonObject HeadlessBrowser::Call(QWebSocket& socket, const QString& method,
                                  const QJsonObject& params, int timeoutMs) {
    const int id = nextId_++;
    QJsonObject answer;
    bool answered = false;
    const auto connection =
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
            const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
            // Events carry no id, and toInt turns a missing id into 0. Ids start at 1, so an event
            // never matches.
            if (o[QStringLiteral("id")].toInt() == id) {
                answer = o;
                answered = true;
            }
        });
    QJsonObject call{{QStringLiteral("id"), id},
                     {QStringLiteral("method"), method},
                     {QStringLiteral("params"), params}};
    socket.sendTextMessage(QString::fromUtf8(QJsonDocument(call).toJson(QJsonDocument::Compact)));
    WaitUntil([&] { return answered; }, timeoutMs);
    QObject::disconnect(connection);
    return answer;
}

// Navigation counts as failed when no reply came or the reply carries an errorText, and the whole
// reply then goes into diagnostics_. The readyState wait gets the full timeout again, so the total
// can reach about twice timeoutMs.
bool HeadlessBrowser::Open(const QString& url, int timeoutMs) {
    if (!Ready())
        return false;
    const QJsonObject answer =
        Call(*page_, QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}}, timeoutMs);
    if (answer.isEmpty() ||
        answer[QStringLiteral("result")][QStringLiteral("errorText")].isString()) {
        diagnostics_ = QStringLiteral("opening %1: %2")
                           .arg(url, QString::fromUtf8(QJsonDocument(answer).toJson()));
        return false;
    }
    return WaitFor(QStringLiteral("document.readyState === 'complete'"), timeoutMs);
}

// returnByValue asks for the result as plain JSON instead of a remote object handle. When no reply
// comes, the lookups below come out undefined.
QJsonValue HeadlessBrowser::Evaluate(const QString& expression, int timeoutMs) {
    if (!Ready())
        return {};
    const QJsonObject answer =
        Call(*page_, QStringLiteral("Runtime.evaluate"),
             {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}},
             timeoutMs);
    const QJsonObject result = answer[QStringLiteral("result")].toObject();
    // A thrown script reports exceptionDetails next to result, inside the reply's result object.
    if (result.contains(QStringLiteral("exceptionDetails")))
        return {};
    return result[QStringLiteral("result")][QStringLiteral("value")];
}

// Each evaluation may take up to 5 s by itself, so the total can run past timeoutMs by that much.
// Any value that converts to false, including a failed evaluation, counts as "not yet", and 50 ms
// of events run before the next try.
bool HeadlessBrowser::WaitFor(const QString& expression, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (Evaluate(expression, 5000).toBool())
            return true;
        RunEventsFor(50);
    }
    return false;
}

// The image comes back base64-encoded in result.data. When there is no reply, the decode is empty
// and the function returns false before any file is opened.
bool HeadlessBrowser::Screenshot(const QString& path) {
    if (!Ready())
        return false;
    const QJsonObject answer = Call(*page_, QStringLiteral("Page.captureScreenshot"),
                                    {{QStringLiteral("format"), QStringLiteral("png")}}, 20000);
    const QByteArray png = QByteArray::fromBase64(
        answer[QStringLiteral("result")][QStringLiteral("data")].toString().toLatin1());
    QFile file(path);
    // The file is opened only when there is data, and a short write counts as a failure.
    return !png.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
}

}  // namespace tavrix::test

/*
 * Starts the team board for a club's PostgreSQL log. It checks the log URI and the listening
 * endpoint, then loads or creates the board's access key. It wires the ClubChannel's station
 * messages and link changes into a board-only LiveServer, starts listening and runs the Qt event
 * loop until it ends. The local `code` is shared with the listen-failure handler, and it is
 * checked both right after Listen and after exec, so a failure is reported whenever it arrives.
 */
#include "serve_board.h"

#include <QCoreApplication>
#include <QSettings>
#include <cstdio>

#include "live/access_key.h"
#include "live/club_channel.h"
#include "live/live_endpoint.h"
#include "live/live_server.h"
#include "log/log_target.h"

namespace tavrix {

namespace {

// The board's own key, kept apart from a station's so that one does not open the other.
const QString kServeKeySetting = QStringLiteral("LogServe/AccessKey");

// Same helper as in the command's main file: the message goes to standard error and the code is
// handed back.
int Fail(const QString& message, int code) {
    std::fprintf(stderr, "tavrix-log: %s\n", qPrintable(message));
    return code;
}

// Kept from one run to the next, so the addresses the coaches saved go on working until a
// new one is asked for.
QString AccessKey(bool renew) {
    // Reads the key from the default QSettings, named by the caller's application. A missing key
    // reads as empty, so it fails the length test and a new key is generated and stored, just as
    // when renew is set.
    QSettings settings;
    QString key = settings.value(kServeKeySetting).toString();
    if (renew || key.size() != 22) {
        key = NewAccessKey();
        settings.setValue(kServeKeySetting, key);
    }
    return key;
}

}  // namespace

int ServeTeamBoard(const BoardServeOptions& options) {
    LogTarget target;
    QString error;
    if (!ParseLogUri(options.logUri, &target, &error))
        return Fail(error, 2);
    // A local log is refused with code 2 before anything listens.
    if (target.IsLocal())
        return Fail(QStringLiteral("serve needs a club's PostgreSQL log (--log postgresql://...): "
                                   "an SQLite log has no other station to show"),
                    2);
    const auto endpoint = ParseLiveEndpoint(options.endpoint);
    if (!endpoint)
        return Fail(QStringLiteral("--live-view takes [ADDRESS:]PORT, such as 8080 or "
                                   "0.0.0.0:8080"),
                    2);
    const QString key = AccessKey(options.newKey);

    LiveServer server;
    // Board-only mode is set before anything can reach the server.
    server.SetBoardOnly(true);
    ClubChannel club(target);
    QObject::connect(&club, &ClubChannel::stationMessage, &server, &LiveServer::TakeStationMessage);
    // Every link change is passed to the server and announced on standard error, so a lost club
    // server shows as a retry message, not as an exit.
    QObject::connect(&club, &ClubChannel::linkChanged, &server,
                     [&server](bool linked, const QString& why) {
                         server.SetClubLink(linked);
                         if (linked)
                             std::fprintf(stderr, "tavrix-log: listening to the club's stations\n");
                         else
                             std::fprintf(stderr,
                                          "tavrix-log: the club's server cannot be "
                                          "reached (%s); trying again\n",
                                          qPrintable(why));
                     });
    int code = 0;
    // The warning appears only when the endpoint needs a key, that is when the board is reachable
    // beyond this computer. The flush makes the address line readable at once through a pipe.
    QObject::connect(&server, &LiveServer::listening, &server, [&](quint16 port) {
        if (endpoint->NeedsKey())
            std::fprintf(stderr,
                         "tavrix-log: anyone on this network with the address can see the "
                         "figures\n");
        std::printf("Team board: %s\n",
                    qPrintable(PageAddress(*endpoint, port, QStringLiteral("/team"), key)));
        std::fflush(stdout);
    });
    // Records exit code 1 and leaves the event loop; when the failure comes during Listen itself,
    // the check right after that call returns the code without entering exec.
    QObject::connect(&server, &LiveServer::listenFailed, &server, [&](const QString& why) {
        code = Fail(QStringLiteral("cannot listen on %1: %2").arg(options.endpoint, why), 1);
        QCoreApplication::exit(code);
    });
    server.Listen(endpoint->address, endpoint->port, endpoint->NeedsKey(), key);
    if (code != 0)
        return code;
    // A recorded listen failure takes precedence over exec's own return value.
    const int ended = QCoreApplication::exec();
    return code != 0 ? code : ended;
}

}  // namespace tavrix

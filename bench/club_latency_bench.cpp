// How soon a club's team board shows another station's repetition: a PostgreSQL server started
// here, one station's link publishing a repetition at a time, a board's link listening, its
// team board open in headless chromium. For each repetition, the time from its publication
// (stamped as the repetition's end) to the frame after the page put it in the tile: NOTIFY
// through the server, the board's link, its server's thread, the WebSocket and the browser.
// Both ends read the same machine's wall clock. Prints the count, the median and the worst.
//
//   tavrix-bench-club-latency [--reps N]

#include <QApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "live/club_test_support.h"
#include "live/headless_browser.h"

namespace tavrix {
namespace {

qint64 WallClockUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int Run(int reps) {
    test::PostgresServer server;
    if (!server.Ok()) {
        std::fprintf(stderr, "PostgreSQL did not start: %s\n", qPrintable(server.Diagnostics()));
        return 1;
    }
    const QString uri = server.CreateDatabase(QStringLiteral("club"));
    ClubChannel boardLink(test::TargetOf(uri));
    test::Board board(boardLink);
    ClubChannel station(test::TargetOf(uri));
    if (board.Port() == 0 ||
        !test::WaitUntil([&] { return boardLink.Linked() && station.Linked(); }, 10000)) {
        std::fprintf(stderr, "the board or the station did not come up\n");
        return 1;
    }
    test::HeadlessBrowser browser;
    if (!browser.Open(QStringLiteral("http://127.0.0.1:%1/team").arg(board.Port())) ||
        !browser.WaitFor(QStringLiteral("live.connected"))) {
        std::fprintf(stderr, "the browser did not open the board: %s\n",
                     qPrintable(browser.Diagnostics()));
        return 1;
    }
    for (int i = 1; i <= reps; ++i) {
        StationState s = test::Rack(QStringLiteral("Rack B"), i);
        s.repetitionEndedAtUs = WallClockUs();
        s.lastRepetitionAtMs = s.repetitionEndedAtUs / 1000;
        station.Publish(s);
        browser.WaitFor(QStringLiteral("live.latencies.some(x => x.count === %1)").arg(i), 5000);
        test::RunEventsFor(300);  // as far apart as lifts at least
    }
    const QJsonArray measured =
        browser.Evaluate(QStringLiteral("live.latencies.map(x => x.ms)")).toArray();
    std::vector<double> ms;
    for (const QJsonValue& v : measured)
        ms.push_back(v.toDouble());
    std::sort(ms.begin(), ms.end());
    std::printf("repetitions published: %d, painted on the board: %zu\n", reps, ms.size());
    if (ms.empty())
        return 1;
    std::printf(
        "latency from a station's publication to the tile painted on another's board: median "
        "%.1f ms, worst %.1f ms, best %.1f ms\n",
        ms[ms.size() / 2], ms.back(), ms.front());
    return 0;
}

}  // namespace
}  // namespace tavrix

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    QApplication app(argc, argv);
    int reps = 20;
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 2 && args[0] == "--reps" && args[1].toInt() > 0) {
        reps = args[1].toInt();
    } else if (!args.isEmpty()) {
        std::fprintf(stderr, "usage: tavrix-bench-club-latency [--reps N]\n");
        return 2;
    }
    return tavrix::Run(reps);
}

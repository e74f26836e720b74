// A club's team board in a real browser: the whole program against the simulated board,
// writing to a real PostgreSQL server, a second station publishing through the same server,
// and tavrix-log serve next to the database. Every board shows both stations, with the
// figures the program's own set panel has, and a hostile station's name only as text.

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QLocale>
#include <QProcess>
#include <QTest>
#include <cstdlib>

#include "club_test_support.h"
#include "e2e/program_fixture.h"
#include "graphs/frm_grafici.h"
#include "headless_browser.h"
#include "insight/set_insight.h"
#include "live/club_channel.h"
#include "live/live_server.h"
#include "live/live_view.h"
#include "support/board_sim_process.h"

namespace tavrix {
namespace {

using test::WaitUntil;

QString ShotsFolder() {
    QDir().mkpath(QStringLiteral(TAVRIX_LIVE_SHOTS));
    return QStringLiteral(TAVRIX_LIVE_SHOTS);
}

QString TileText(test::HeadlessBrowser& browser, const QString& station, const QString& part) {
    return browser
        .Evaluate(QStringLiteral("(() => { for (const t of document.querySelectorAll('.tile')) "
                                 "if (t.dataset.station === %1) return t.querySelector('.%2')"
                                 ".textContent; return ''; })()")
                      .arg(QString::fromUtf8(
                               QJsonDocument(QJsonArray{station}).toJson(QJsonDocument::Compact))
                               .mid(1)
                               .chopped(1),
                           part))
        .toString();
}

// tavrix-log serve on a free loopback port; the board's address from its first line.
class ServeProcess {
  public:
    explicit ServeProcess(const QString& uri) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QStringLiteral(TAVRIX_LOG_TOOL),
                       {"serve", "--log", uri, "--live-view", "127.0.0.1:0"});
        WaitUntil(
            [&] {
                output_ += process_.readAllStandardOutput();
                return output_.contains('\n') || process_.state() == QProcess::NotRunning;
            },
            15000);
        const QString line = QString::fromUtf8(output_).section(QLatin1Char('\n'), 0, 0);
        if (line.startsWith(QStringLiteral("Team board: ")))
            url_ = line.mid(12).trimmed();
    }
    ~ServeProcess() {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
    QString Url() const { return url_; }
    QString Diagnostics() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

  private:
    QProcess process_;
    QByteArray output_;
    QString url_;
};

class ClubBoardBrowserTest : public test::ProgramFixture {
  protected:
    void SetUp() override {
        if (test::HeadlessBrowser::Program().isEmpty())
            GTEST_SKIP() << "no chromium";
    }
};

TEST_F(ClubBoardBrowserTest, EveryBoardOfTheClubShowsBothStationsAsTheyAre) {
    const QString uri = test::FreshClubLog();
    ASSERT_FALSE(uri.isEmpty()) << test::Server().Diagnostics().toStdString();
    test::BoardSimProcess board({"--fast", "--reps", "5", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();

    // Station A: the program with its board, its log on the club's server.
    options.port = board.PortPath();
    options.liveView = ParseLiveEndpoint(QStringLiteral("0"));
    options.logUri = uri;
    options.station = QStringLiteral("Rack A");
    auto app = Start();
    app->Test().TeamName = "Blue";
    app->Test().AthleteName = "Anna";
    app->Test().ExerciseId = "Squat";
    app->Test().LoadKg = 80;
    app->Test().MinShiftMm = 100;
    ASSERT_TRUE(WaitUntil([&] { return app->Live().Serving(); }, 10000));
    ASSERT_NE(app->Live().Club(), nullptr);
    // Station B: another station's link to the same server.
    ClubChannel rackB(test::TargetOf(uri));
    ASSERT_TRUE(WaitUntil([&] { return rackB.Linked() && app->Live().Club()->Linked(); }, 10000));
    StationState b = test::Rack("Rack B", 2, "0.55");
    b.athlete = "Bruno";
    b.exercise = "Bench";
    b.lastRepetitionAtMs = QDateTime::currentMSecsSinceEpoch() - 20000;
    rackB.Publish(b);

    test::HeadlessBrowser browser;
    ASSERT_TRUE(browser.Ready()) << browser.Diagnostics().toStdString();
    ASSERT_TRUE(browser.Open(app->Live().PageUrl("/team"))) << browser.Diagnostics().toStdString();
    ASSERT_TRUE(browser.WaitFor("document.querySelectorAll('.tile').length === 2"));
    EXPECT_EQ(TileText(browser, "Rack B", "athlete"), "Bruno");
    EXPECT_EQ(TileText(browser, "Rack B", "value"), "0.55");
    // The time since its last repetition, by station B's clock, read on this one's.
    const QString ago = TileText(browser, "Rack B", "ago");
    const qint64 since = (QDateTime::currentMSecsSinceEpoch() - b.lastRepetitionAtMs) / 1000;
    EXPECT_TRUE(ago.endsWith(" s ago") && std::abs(ago.section(' ', 0, 0).toInt() - since) <= 2)
        << ago.toStdString() << " after " << since << " s";

    // A set on station A reaches its own board and, through the server, the serve process's.
    Frm_cmd& panel = app->CommandPanel();
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
    ASSERT_TRUE(WaitUntil([&] { return app->GraphWindow().RowCount() >= 3; }, 30000));
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
    const int count = static_cast<int>(app->Insight().Set().Rows().size());
    ASSERT_GE(count, 3);
    const QString velocity =
        QLocale().toString(app->Insight().Set().Rows().back().figures.meanVelocity, 'f', 2);
    ASSERT_TRUE(
        browser.WaitFor(QStringLiteral("[...document.querySelectorAll('.tile .count')].some("
                                       "(e) => e.textContent === 'Rep %1')")
                            .arg(count)));
    EXPECT_EQ(TileText(browser, "Rack A", "value"), velocity);

    ServeProcess serve(uri);
    ASSERT_FALSE(serve.Url().isEmpty()) << serve.Diagnostics().toStdString();
    EXPECT_FALSE(serve.Url().contains("key="));  // loopback
    ASSERT_TRUE(browser.Open(serve.Url())) << browser.Diagnostics().toStdString();
    // Each station says it is there within its presence interval; B again now, A by itself.
    rackB.Publish(b);
    ASSERT_TRUE(browser.WaitFor("document.querySelectorAll('.tile').length === 2",
                                kStationPresenceMs + 10000));
    EXPECT_EQ(TileText(browser, "Rack A", "athlete"), "Anna");
    EXPECT_EQ(TileText(browser, "Rack A", "count"), QStringLiteral("Rep %1").arg(count));
    EXPECT_EQ(TileText(browser, "Rack A", "value"), velocity);
    EXPECT_EQ(TileText(browser, "Rack B", "value"), "0.55");

    // A station with markup for a name and a script for an athlete: shown, never run.
    StationState hostile = test::Rack("<img src=x onerror=\"window.pwned=1\">", 1);
    hostile.athlete = "<script>window.pwned=2</script>";
    rackB.Publish(hostile);
    ASSERT_TRUE(browser.WaitFor("document.querySelectorAll('.tile').length === 3"));
    EXPECT_EQ(TileText(browser, hostile.station, "athlete"), hostile.athlete);
    EXPECT_EQ(
        browser.Evaluate("document.querySelectorAll('#tiles img, #tiles script').length").toInt(-1),
        0);
    EXPECT_TRUE(browser.Evaluate("typeof window.pwned").toString() == "undefined");
    EXPECT_TRUE(browser.Screenshot(ShotsFolder() + "/club-board.png"));
}

TEST_F(ClubBoardBrowserTest, AQuietStationGoesStaleAndTheBoardSaysWhenTheServerIsAway) {
    const QString uri = test::FreshClubLog();
    ASSERT_FALSE(uri.isEmpty()) << test::Server().Diagnostics().toStdString();
    ClubChannel home(test::TargetOf(uri));
    LiveServerLimits limits;
    limits.staleAfterMs = 3000;
    test::Board board(home, limits);
    ASSERT_NE(board.Port(), 0);
    board.Local(test::Rack("Home", 1));
    ClubChannel rackB(test::TargetOf(uri));
    ASSERT_TRUE(WaitUntil([&] { return home.Linked() && rackB.Linked(); }, 10000));
    rackB.Publish(test::Rack("Rack B", 2));

    test::HeadlessBrowser browser;
    ASSERT_TRUE(browser.Ready()) << browser.Diagnostics().toStdString();
    ASSERT_TRUE(browser.Open(QStringLiteral("http://127.0.0.1:%1/team").arg(board.Port())));
    ASSERT_TRUE(browser.WaitFor("document.querySelectorAll('.tile').length === 2"));
    const QString tileB = "document.querySelector('[data-station=\"Rack B\"]')";
    // The browser took its time to start: B's tile may be stale already. B's next word:
    rackB.Publish(test::Rack("Rack B", 5));
    ASSERT_TRUE(browser.WaitFor(tileB + ".querySelector('.count').textContent === 'Rep 5'"));
    EXPECT_FALSE(browser.Evaluate(tileB + ".classList.contains('stale')").toBool());
    EXPECT_EQ(
        browser.Evaluate("getComputedStyle(document.getElementById('club')).display").toString(),
        "none");

    // The server goes away: the board says so, and the other station's tile goes stale while
    // this station's own stays as it is.
    ASSERT_TRUE(test::Server().Stop());
    EXPECT_TRUE(browser.WaitFor(
        "getComputedStyle(document.getElementById('club')).display === 'block'", 10000));
    EXPECT_TRUE(browser.WaitFor(tileB + ".classList.contains('stale')", 10000));
    EXPECT_TRUE(TileText(browser, "Rack B", "state").startsWith("no news for "));
    EXPECT_FALSE(browser
                     .Evaluate("document.querySelector('[data-station=\"Home\"]')"
                               ".classList.contains('stale')")
                     .toBool());
    EXPECT_TRUE(browser.Screenshot(ShotsFolder() + "/club-board-stale.png"));

    // Back: the banner goes, and the station's next word makes its tile fresh again. (A
    // station says its latest state again as soon as it is linked, so Rep 5 may come first.)
    ASSERT_TRUE(test::Server().Start()) << test::Server().Diagnostics().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return home.Linked() && rackB.Linked(); }, 20000));
    rackB.Publish(test::Rack("Rack B", 3));
    EXPECT_TRUE(browser.WaitFor(
        "getComputedStyle(document.getElementById('club')).display === 'none'", 10000));
    EXPECT_TRUE(browser.WaitFor(tileB + ".querySelector('.count').textContent === 'Rep 3'", 10000));
    EXPECT_FALSE(browser.Evaluate(tileB + ".classList.contains('stale')").toBool());
}

TEST(ServeCommandTest, RefusesALogOfOneComputerAndAnAddressItCannotUse) {
    const struct {
        QStringList arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"serve", "--log", "sqlite:/tmp/x.sqlite", "--live-view", "0"}, 2, "club"},
        {{"serve", "--log", "postgresql://u@127.0.0.1:1/x", "--live-view", "host:99999"},
         2,
         "--live-view"},
        {{"serve", "--log", "postgresql://u:secret@127.0.0.1/x"}, 2, "password"},
    };
    for (const auto& c : cases) {
        QProcess tool;
        tool.start(QStringLiteral(TAVRIX_LOG_TOOL), c.arguments);
        ASSERT_TRUE(tool.waitForFinished(20000)) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(tool.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(QString::fromLocal8Bit(tool.readAllStandardError()).contains(c.says))
            << c.arguments.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace tavrix

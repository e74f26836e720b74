// The whole program against the simulated board with its live pages open in a real browser:
// what the athlete and the coach read is what the values list and the set panel say.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTcpSocket>
#include <QTest>

#include "e2e/program_fixture.h"
#include "graphs/frm_grafici.h"
#include "headless_browser.h"
#include "insight/set_insight.h"
#include "insight/set_panel.h"
#include "live/live_server.h"
#include "live/live_view.h"
#include "live/live_view_dialog.h"
#include "support/board_sim_process.h"
#include "support/wait.h"

namespace tavrix {
namespace {

using test::WaitUntil;

// Where the pictures of the pages go, for a look by eye.
QString ShotsFolder() {
    // mkpath creates any missing parent folders and is harmless when the folder already exists.
    QDir().mkpath(QStringLiteral(TAVRIX_LIVE_SHOTS));
    return QStringLiteral(TAVRIX_LIVE_SHOTS);
}

// The fallbacks `|| {}` and `|| ''` make a missing element read as an empty string instead of
// throwing, so the comparison fails cleanly rather than giving a null. The selector goes inside
// single quotes without escaping, so it must not contain one.
QString Text(test::HeadlessBrowser& browser, const QString& selector) {
    return browser
        .Evaluate(
            QStringLiteral("(document.querySelector('%1') || {}).textContent || ''").arg(selector))
        .toString();
}

class LiveBrowserTest : public test::ProgramFixture {
  protected:
    // When no browser is found, each test is skipped before any program is started.
    void SetUp() override {
        if (test::HeadlessBrowser::Program().isEmpty())
            GTEST_SKIP() << "no chromium";
    }
    // The program serving its pages on loopback, on a free port.
    std::unique_ptr<Application> StartServing(const QString& boardPort) {
        // Endpoint "0" is the free loopback port the comment above describes. The board port comes
        // from the simulator.
        options.port = boardPort;
        options.liveView = ParseLiveEndpoint(QStringLiteral("0"));
        auto app = Start();
        // These set-up values are the ones the pages must show later: "Anna" and "Squat  80 kg".
        app->Test().TeamName = "Blue";
        app->Test().AthleteName = "Anna";
        app->Test().ExerciseId = "Squat";
        app->Test().LoadKg = 80;
        app->Test().MinShiftMm = 100;
        // EXPECT is used here because ASSERT cannot be used in a function that returns a value.
        // The caller asserts Serving again.
        EXPECT_TRUE(WaitUntil([&] { return app->Live().Serving(); }, 10000));
        return app;
    }
};

// The simulated board sends repetitions while acquisition is started and then stopped. The
// athlete's page is compared with the set panel, and then the team board with the same figures.
TEST_F(LiveBrowserTest, TheAthletesDisplayAndTheTeamBoardShowTheSetAsTheValuesListHasIt) {
    test::BoardSimProcess board({"--fast", "--reps", "6", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    auto app = StartServing(board.PortPath());
    ASSERT_TRUE(app->Live().Serving()) << app->Live().LastError().toStdString();
    EXPECT_TRUE(app->Live().PageUrl("/").startsWith("http://127.0.0.1:"));
    // On loopback the page address carries no key.
    EXPECT_FALSE(app->Live().PageUrl("/").contains("key="));

    test::HeadlessBrowser browser;
    ASSERT_TRUE(browser.Ready()) << browser.Diagnostics().toStdString();
    ASSERT_TRUE(browser.Open(app->Live().PageUrl("/"))) << browser.Diagnostics().toStdString();
    // At once: the station, not acquiring, the set-up's athlete and exercise.
    ASSERT_TRUE(
        browser.WaitFor("document.getElementById('status').textContent === 'Not acquiring'"));
    ASSERT_TRUE(browser.WaitFor("document.getElementById('athlete').textContent === 'Anna'", 5000));
    // The page puts two spaces between the exercise and the load.
    EXPECT_EQ(Text(browser, "#exercise"), "Squat  80 kg");
    EXPECT_EQ(Text(browser, "#velocity"), "--");

    Frm_cmd& panel = app->CommandPanel();
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));  // the start's exchange runs on the event loop
    ASSERT_TRUE(app->State().Acquiring);
    ASSERT_TRUE(browser.WaitFor("document.getElementById('status').textContent === 'Acquiring'"));
    // At least four rows must arrive before acquisition stops, so the set has several repetitions
    // to summarise.
    ASSERT_TRUE(WaitUntil([&] { return app->GraphWindow().RowCount() >= 4; }, 30000));
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
    ASSERT_FALSE(app->State().Acquiring);
    ASSERT_TRUE(
        browser.WaitFor("document.getElementById('status').textContent === 'Not acquiring'"));

    // The last repetition as the set panel has it.
    const auto rows = app->GraphWindow().ValueRows();
    ASSERT_FALSE(rows.empty());
    const int count = static_cast<int>(app->Insight().Set().Rows().size());
    // The set's rows and the values list must agree in number, and the page must show that same
    // number as "Rep N".
    ASSERT_EQ(count, app->GraphWindow().RowCount());
    EXPECT_EQ(Text(browser, "#count"), QStringLiteral("Rep %1").arg(count));
    const QString shown = Text(browser, "#velocity");
    // The page shows the bare number, while the panel's label adds " m/s".
    EXPECT_EQ(shown + " m/s", app->Insight().Panel().Velocity()->text());
    // mid(5) drops the first five characters of the page's text, the length of "Loss ". Both sides
    // are then compared with the same prefix.
    EXPECT_EQ("Loss " + Text(browser, "#loss").mid(5),
              "Loss " + app->Insight().Panel().Loss()->text());
    // The training figure, timed from rest to rest, not the list's column between the speed
    // thresholds.
    const SetRow& last = app->Insight().Set().Rows().back();
    // The text is parsed with the default locale. The 0.0051 tolerance covers two-decimal
    // rounding: a mean of 0.8149 shown as "0.81" is off by 0.0049.
    EXPECT_NEAR(QLocale().toDouble(shown), last.figures.meanVelocity, 0.0051)
        << shown.toStdString();
    // getComputedStyle reports colours as "rgb(r, g, b)" with a comma and a space, which is the
    // form built here from the row's colour.
    EXPECT_EQ(
        browser.Evaluate("getComputedStyle(document.getElementById('velocity')).color").toString(),
        QStringLiteral("rgb(%1, %2, %3)")
            .arg(last.colour.red)
            .arg(last.colour.green)
            .arg(last.colour.blue));
    EXPECT_TRUE(browser.Screenshot(ShotsFolder() + "/athlete.png"));

    // The team board: this station's tile with the same figures.
    ASSERT_TRUE(browser.Open(app->Live().PageUrl("/team")));
    // Exactly one tile, because so far only this station is known.
    ASSERT_TRUE(browser.WaitFor("document.querySelectorAll('.tile').length === 1"));
    EXPECT_EQ(Text(browser, ".tile .name"), app->Live().InForce().station);
    EXPECT_EQ(Text(browser, ".tile .athlete"), "Anna");
    EXPECT_EQ(Text(browser, ".tile .value"), shown);
    EXPECT_EQ(Text(browser, ".tile .count"), QStringLiteral("Rep %1").arg(count));
    // The age keeps counting, so only its suffix is checked.
    EXPECT_TRUE(Text(browser, ".tile .ago").endsWith(" s ago"));
    // A second station's events, as a club's log would pass them on, make a second tile.
    StationState other;
    other.station = "Rack 9";
    other.athlete = "Bruno";
    other.exercise = "Bench";
    other.count = 2;
    other.velocityText = "0.55";
    other.velocityColour = "#ff0000";
    // The last repetition is 42 s before the message is made, so the board should show about 42 s.
    other.lastRepetitionAtMs = QDateTime::currentMSecsSinceEpoch() - 42000;
    const QByteArray message = StationMessage(other, QDateTime::currentMSecsSinceEpoch());
    LiveServer* server = &app->Live().Server();
    // The functor runs in the server object's own thread. The call is queued when that thread is
    // not the test's.
    QMetaObject::invokeMethod(server, [server, message] { server->TakeStationMessage(message); });
    ASSERT_TRUE(browser.WaitFor("document.querySelectorAll('.tile').length === 2"));
    const QString ago = Text(browser, "[data-station=\"Rack 9\"] .ago");
    // A second may tick over between the message and the read, so 42 and 43 are both accepted.
    EXPECT_TRUE(ago == "42 s ago" || ago == "43 s ago") << ago.toStdString();
    EXPECT_TRUE(browser.Screenshot(ShotsFolder() + "/team.png"));
}

// Serving is turned off while the page is open, and the page has to report the lost connection.
// Serving then starts again on the same port, and the page, with no reload, must show the station
// once more.
TEST_F(LiveBrowserTest, APageSaysWhenTheStationIsGoneAndComesBackByItself) {
    options.liveView = ParseLiveEndpoint(QStringLiteral("0"));
    auto app = Start();
    ASSERT_TRUE(WaitUntil([&] { return app->Live().Serving(); }, 10000));
    // The port is kept because the open page only knows this address.
    const quint16 port = app->Live().Port();
    test::HeadlessBrowser browser;
    ASSERT_TRUE(browser.Ready()) << browser.Diagnostics().toStdString();
    ASSERT_TRUE(browser.Open(app->Live().PageUrl("/"))) << browser.Diagnostics().toStdString();
    ASSERT_TRUE(
        browser.WaitFor("document.getElementById('status').textContent === 'Not acquiring'"));

    LiveViewSettings off = app->Live().InForce();
    off.on = false;
    app->Live().Apply(off);
    ASSERT_TRUE(
        browser.WaitFor("document.getElementById('status').textContent.startsWith('Connection to "
                        "the station lost')"));

    LiveViewSettings on = off;
    on.on = true;
    // The port is set to the one recorded at the start, so the server comes back where the page is
    // retrying.
    on.endpoint.port = port;
    app->Live().Apply(on);
    ASSERT_TRUE(WaitUntil([&] { return app->Live().Serving(); }, 10000));
    // The longer wait leaves room for the page's own retries.
    EXPECT_TRUE(browser.WaitFor("document.getElementById('status').textContent === 'Not acquiring'",
                                15000));
}

// At the first start serving is off and bound to loopback, and a 22-character key already exists.
TEST_F(LiveBrowserTest, OffAndOnLoopbackByDefaultAndTheDialogWarnsAndKeysANetworkAddress) {
    auto app = Start();
    LiveView& live = app->Live();
    // Events run for 200 ms, so anything that would start serving has a chance to do so.
    test::RunEventsFor(200);
    EXPECT_FALSE(live.Serving());
    EXPECT_FALSE(live.InForce().on);
    EXPECT_TRUE(live.InForce().endpoint.address.isLoopback());
    const QString key = live.InForce().key;
    EXPECT_EQ(key.size(), 22);

    live.ShowDialog(&app->MainWindow());
    LiveViewDialog* dialog = live.Dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->ServeBox()->setChecked(true);
    // While bound to loopback there is no warning and the addresses carry no key.
    EXPECT_FALSE(dialog->Warning()->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->Addresses()->text().contains("key="));
    EXPECT_FALSE(dialog->Code()->pixmap().isNull());

    // Choosing the any-address entry shows the warning, and both page addresses now carry the key.
    dialog->AddressBox()->setCurrentIndex(dialog->AddressBox()->findData("0.0.0.0"));
    EXPECT_TRUE(dialog->Warning()->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->Addresses()->text().contains("/?key=" + key));
    EXPECT_TRUE(dialog->Addresses()->text().contains("/team?key=" + key));
    // A new key replaces the old one in the addresses at once.
    dialog->NewKeyButton()->click();
    const QString renewed = dialog->Entered().key;
    EXPECT_NE(renewed, key);
    EXPECT_TRUE(dialog->Addresses()->text().contains("/?key=" + renewed));

    // Kept for the next start, still off: nothing listens on the network here.
    dialog->ServeBox()->setChecked(false);
    // OK with serving unchecked: the new key and the chosen address are stored, and nothing starts
    // listening.
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // The same organisation and application names as the program's settings, so Load reads what
    // the dialog stored.
    QSettings settings(QStringLiteral("Tavrix"), QStringLiteral("Tavrix"));
    const LiveViewSettings kept = LiveViewSettings::Load(settings);
    EXPECT_EQ(kept.key, renewed);
    EXPECT_EQ(kept.endpoint.address, QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_FALSE(kept.on);
    EXPECT_FALSE(live.Serving());
}

}  // namespace
}  // namespace tavrix

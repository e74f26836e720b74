// The club's live link against a real PostgreSQL server: stations hear each other and never
// themselves, the link comes back with the server, and whatever else arrives on the channel is
// dropped or reaches a page only as the plain figures of a station.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSignalSpy>

#include "club_test_support.h"
#include "live/club_channel.h"
#include "live/live_server.h"

namespace tavrix {
namespace {

using test::Rack;
using test::Server;
using test::WaitUntil;

// What one channel hears, gathered on the test's thread.
struct Heard {
    explicit Heard(ClubChannel& channel) {
        QObject::connect(&channel, &ClubChannel::stationMessage, &context,
                         [this](const QByteArray& m) {
                             if (auto s = StationFromMessage(m))
                                 states.append(*s);
                         });
    }
    bool Has(const QString& station, int count) const {
        for (const StationState& s : states) {
            if (s.station == station && s.count == count)
                return true;
        }
        return false;
    }
    QObject context;
    QList<StationState> states;
};

TEST(ClubChannelTest, StationsHearEachOtherThroughTheClubServerAndNeverThemselves) {
    const QString uri = test::FreshClubLog();
    ASSERT_FALSE(uri.isEmpty()) << Server().Diagnostics().toStdString();
    ClubChannel one(test::TargetOf(uri));
    ClubChannel two(test::TargetOf(uri));
    Heard byOne(one), byTwo(two);
    ASSERT_TRUE(WaitUntil([&] { return one.Linked() && two.Linked(); }, 10000));

    one.Publish(Rack("Rack 1", 3));
    two.Publish(Rack("Rack 2", 1, "0.55"));
    ASSERT_TRUE(WaitUntil([&] { return byTwo.Has("Rack 1", 3) && byOne.Has("Rack 2", 1); }, 5000));
    // Several states in a row: the latest always arrives.
    for (int count = 4; count <= 8; ++count)
        one.Publish(Rack("Rack 1", count));
    ASSERT_TRUE(WaitUntil([&] { return byTwo.Has("Rack 1", 8); }, 5000));
    test::RunEventsFor(300);
    for (const StationState& s : byOne.states)
        EXPECT_EQ(s.station, "Rack 2");
    for (const StationState& s : byTwo.states) {
        EXPECT_EQ(s.station, "Rack 1");
        EXPECT_FALSE(s.local);
        EXPECT_EQ(s.athlete, "Anna");
        EXPECT_EQ(s.velocityText, "0.81");
    }
}

TEST(ClubChannelTest, TheLinkComesBackWithTheServerAndListensAgain) {
    const QString uri = test::FreshClubLog();
    ASSERT_FALSE(uri.isEmpty()) << Server().Diagnostics().toStdString();
    ClubChannel one(test::TargetOf(uri));
    ClubChannel two(test::TargetOf(uri));
    Heard byTwo(two);
    QSignalSpy downs(&two, &ClubChannel::linkChanged);
    ASSERT_TRUE(WaitUntil([&] { return one.Linked() && two.Linked(); }, 10000));
    one.Publish(Rack("Rack 1", 1));
    ASSERT_TRUE(WaitUntil([&] { return byTwo.Has("Rack 1", 1); }, 5000));

    ASSERT_TRUE(Server().Stop());
    EXPECT_TRUE(WaitUntil([&] { return !one.Linked() && !two.Linked(); }, 10000));
    one.Publish(Rack("Rack 1", 2));  // kept while the server is away
    test::RunEventsFor(1000);
    ASSERT_TRUE(Server().Start()) << Server().Diagnostics().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return one.Linked() && two.Linked(); }, 20000));

    // The listener subscribed again: what is published from now on reaches it.
    one.Publish(Rack("Rack 1", 3));
    EXPECT_TRUE(WaitUntil([&] { return byTwo.Has("Rack 1", 3); }, 5000));
    bool toldDown = false;
    for (const QList<QVariant>& change : downs)
        toldDown = toldDown || !change[0].toBool();
    EXPECT_TRUE(toldDown);
}

TEST(ClubChannelTest, DamagedOrHostileNotificationsAreDroppedOrReachThePageAsPlainFigures) {
    const QString uri = test::FreshClubLog();
    ASSERT_FALSE(uri.isEmpty()) << Server().Diagnostics().toStdString();
    const QString database = test::TargetOf(uri).database;
    ClubChannel club(test::TargetOf(uri));
    test::Board board(club);
    ASSERT_NE(board.Port(), 0);
    board.Local(Rack("Home", 2));
    test::PageClient page;
    ASSERT_TRUE(page.Open(board.Port()));
    ASSERT_TRUE(WaitUntil([&] { return club.Linked() && page.Has("Home", 2); }, 10000));

    const QString longName(7000, QLatin1Char('A'));
    const QStringList payloads = {
        "{not json",
        "null",
        "[1,2,3]",
        R"({"type":"station"})",
        R"({"type":"station","station":"   "})",
        R"({"type":"gone","station":"Home"})",
        // Another station's message may not stand for this one.
        R"({"type":"station","station":"Home","count":99})",
        // Markup and style as names, words as numbers, a colour with more in it.
        R"j({"type":"station","station":"<img src=x onerror=alert(1)>","athlete":)j"
        R"j("<script>alert(1)</script>","velocityColour":"red;background:url(x)",)j"
        R"j("count":"7","loadKg":"heavy","velocityText":"<b>9</b>","lastRepetitionAt":-1e300})j",
        QStringLiteral(R"({"type":"station","station":"Long","athlete":"%1"})").arg(longName),
    };
    for (const QString& p : payloads) {
        QString error;
        QString quoted = p;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        ASSERT_TRUE(Server().Execute(
            database, QStringLiteral("SELECT pg_notify('tavrix_live', '%1')").arg(quoted), &error))
            << error.toStdString();
    }
    // A station's own message after all that: the link is still there.
    ClubChannel rack(test::TargetOf(uri));
    ASSERT_TRUE(WaitUntil([&] { return rack.Linked(); }, 10000));
    rack.Publish(Rack("Rack 2", 4));
    ASSERT_TRUE(WaitUntil([&] { return page.Has("Rack 2", 4); }, 5000));

    QStringList stations;
    for (const QJsonObject& m : page.messages) {
        if (m["type"].toString() == "club")
            continue;  // the club's link, up
        EXPECT_EQ(m["type"].toString(), "station");
        stations.append(m["station"].toString());
    }
    EXPECT_EQ(stations.count("Home"), 1);  // its own state only, never the impostor's
    EXPECT_FALSE(page.messages.isEmpty());
    const QJsonObject hostile = page.Latest("<img src=x onerror=alert(1)>");
    ASSERT_FALSE(hostile.isEmpty());
    EXPECT_EQ(hostile["athlete"].toString(), "<script>alert(1)</script>");  // text, for textContent
    EXPECT_EQ(hostile["velocityColour"].toString(), "");
    EXPECT_EQ(hostile["count"].toInt(), 0);
    EXPECT_EQ(hostile["loadKg"].toDouble(), 0);
    EXPECT_GE(hostile["lastRepetitionAt"].toDouble(), 0);
    const QJsonObject longOne = page.Latest("Long");
    ASSERT_FALSE(longOne.isEmpty());
    EXPECT_EQ(longOne["athlete"].toString().size(), 200);
}

TEST(ClubChannelTest, AStationPublishesOnlyWhatAPageShowsAndAlwaysWithinANotification) {
    StationState s = Rack("Rack 1", 3);
    s.local = true;
    s.heardAtMs = 123;
    // Names far longer than a tile shows, each character one that JSON must escape.
    s.station = QString(10000, QChar(1));
    s.athlete = QString(10000, QChar(0x2028));
    s.team = QString(10000, QLatin1Char('"'));
    s.exercise = QString(10000, QChar(0xE9));
    s.velocityText = QString(10000, QLatin1Char('\\'));
    const QByteArray message = ClubMessage(s, 1000);
    ASSERT_FALSE(message.isEmpty());
    EXPECT_LE(message.size(), kMaxClubMessageBytes);
    const QJsonObject o = QJsonDocument::fromJson(message).object();
    EXPECT_FALSE(o["local"].toBool());
    EXPECT_EQ(o["heardAt"].toDouble(), 0);
    EXPECT_EQ(o["station"].toString().size(), 60);
    // The figures of the pages and nothing more: no notes, file, set id, address or mass.
    const QStringList keys = o.keys();
    const QStringList expected = QStringLiteral(
                                     "acquiring athlete count cutOff cutOffRepetition event "
                                     "exercise heardAt lastRepetitionAt loadKg local lossColour "
                                     "lossText propulsive repetitionEndedAtUs sentAt staleAfter "
                                     "station team type velocity velocityColour velocityLoss "
                                     "velocityText")
                                     .split(QLatin1Char(' '));
    EXPECT_EQ(keys, expected);

    // And the server takes it as it is.
    const QString uri = test::FreshClubLog();
    ASSERT_FALSE(uri.isEmpty()) << Server().Diagnostics().toStdString();
    ClubChannel one(test::TargetOf(uri));
    ClubChannel two(test::TargetOf(uri));
    Heard byTwo(two);
    ASSERT_TRUE(WaitUntil([&] { return one.Linked() && two.Linked(); }, 10000));
    one.Publish(s);
    ASSERT_TRUE(WaitUntil([&] { return !byTwo.states.isEmpty(); }, 5000));
    EXPECT_EQ(byTwo.states.front().athlete, QString(60, QChar(0x2028)));
}

}  // namespace
}  // namespace tavrix

// Finding and identifying the board: the simulated board on a pseudo-terminal, and far ends
// written by the test for answers the board never gives.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>

#include "support/board_sim_process.h"
#include "support/denied_access.h"
#include "support/exchange_wait.h"
#include "support/hid_rig.h"
#include "support/link_rig.h"
#include "support/raw_pty_peer.h"
#include "support/wait.h"

namespace tavrix::test {
namespace {

// A path whose directory does not exist, so opening it fails with no such file or directory, the
// error the search status texts quote for it.
const QString kMissingPort = QStringLiteral("/nonexistent/ttyTAVRIX0");

// The link's operations run to their end, as the program's callbacks would see them.
bool Probe(LinkRig& rig, Discovery::RememberPort remember = Discovery::RememberPort::Yes) {
    // Remembers a found port unless told otherwise, which is why the tests check the stored port
    // after a probe.
    return rig.Probe(remember);
}
bool Search(LinkRig& rig) {
    // The search reports through a callback; Await runs the event loop for up to 60 s waiting for
    // it, and a search that never reports counts as false.
    return Await<bool>([&](auto done) { rig.discovery.SearchPorts(rig.views, rig.views, done); },
                       60000)
        .value_or(false);
}
bool QueryType(LinkRig& rig) {
    return rig.QueryType();
}
void QueryInfo(LinkRig& rig) {
    EXPECT_TRUE(AwaitDone([&](auto done) { rig.discovery.QueryDeviceInfo(done); }));
}

// Skips rather than fails the test when the simulated board program is not built, so the test body
// goes on past it only when the simulator is there.
#define REQUIRE_BOARD_SIM()            \
    if (!BoardSimProcess::Available()) \
    GTEST_SKIP() << "the simulated board is not part of this build"

TEST(ProbeTest, BoardAnswersOnItsPort) {
    REQUIRE_BOARD_SIM();
    BoardSimProcess board({});
    // An empty path means the simulator has no port, and its diagnostics are printed with the
    // failure.
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    LinkRig rig;
    ASSERT_TRUE(rig.port.SetPortName(board.PortPath()));

    EXPECT_TRUE(Probe(rig));
    EXPECT_EQ(rig.status.LinkStatus, QStringLiteral(" connected on ") + board.PortPath());
    EXPECT_EQ(rig.store.StoredCommPort(), board.PortPath());
    // The probe gives a port without a board its own shorter time-out; a found board keeps
    // the link's.
    EXPECT_EQ(rig.status.ReplyTimeoutMs, 1000);
    // A found board shows the user no message.
    EXPECT_TRUE(rig.prompts.messages.empty());
}

TEST(ProbeTest, NoBoardNoAnswerOrWrongAnswerFailsQuietly) {
    REQUIRE_BOARD_SIM();
    BoardSimProcess switchedOff({QStringLiteral("--no-answer")});
    RawPtyPeer almost;  // "?YE" and one other byte

    struct Case {
        const char* what;
        QString port;
    };
    const Case cases[] = {
        {"switched-off board", switchedOff.PortPath()},
        {"\"?YE\" and another byte", almost.PortPath()},
        {"missing port", kMissingPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkRig rig;
        ASSERT_TRUE(rig.port.SetPortName(c.port));
        // Only the raw peer needs the rig's port opened beforehand and a responder set: it echoes
        // every write and answers a write ending in '?' with an almost-right reply whose last byte
        // is wrong.
        if (c.port == almost.PortPath()) {
            ASSERT_TRUE(rig.port.OpenPort());
            almost.SetResponder([](const QByteArray& heard) {
                return heard.endsWith('?') ? QByteArray("?YEZ") : heard;
            });
        }
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_FALSE(Probe(rig));
        // Each of the three failures must end within 10 s, leave the status unplugged, store no
        // port and show no message.
        EXPECT_LT(elapsed.elapsed(), 10000) << "never a hang";
        EXPECT_EQ(rig.status.LinkStatus, QStringLiteral(" unplugged"));
        EXPECT_TRUE(rig.store.StoredCommPort().isEmpty());
        EXPECT_TRUE(rig.prompts.messages.empty());
    }
}

TEST(ProbeTest, PortInUseCannotBeOpenedAndFailsQuietly) {
    REQUIRE_BOARD_SIM();
    BoardSimProcess board({});
    // Another serial port object holds the simulator's port open, so the rig's own open of it
    // fails.
    QSerialPort holder(board.PortPath());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));

    LinkRig rig;
    ASSERT_TRUE(rig.port.SetPortName(board.PortPath()));
    EXPECT_FALSE(Probe(rig));
    EXPECT_FALSE(rig.port.IsOpen());
    EXPECT_FALSE(rig.port.LastOpenFailure().isEmpty()) << "the reason is kept for who asks";
    EXPECT_TRUE(rig.prompts.messages.empty());
}

TEST(SearchTest, StopsAtTheFirstBoardThatAnswers) {
    REQUIRE_BOARD_SIM();
    BoardSimProcess switchedOff({QStringLiteral("--no-answer")});
    BoardSimProcess board({QStringLiteral("--type"), QStringLiteral("2")});
    RawPtyPeer later;  // a second board after the first: never probed
    LinkRig rig;
    // The list order is the search order: a missing port, a silent board, a type-2 board that
    // answers, and a peer after it that must never be written to.
    rig.ports.ports = {kMissingPort, switchedOff.PortPath(), board.PortPath(), later.PortPath()};

    Search(rig);

    // Each tried port adds one "Connection on" text and the found board adds one final text;
    // nothing follows it.
    EXPECT_EQ(rig.views.statusTexts,
              QStringList({QStringLiteral("Connection on ") + kMissingPort,
                           QStringLiteral("Connection on ") + switchedOff.PortPath(),
                           QStringLiteral("Connection on ") + board.PortPath(),
                           QStringLiteral("DAQ Board connected on ") + board.PortPath()}));
    EXPECT_EQ(rig.prompts.beeps, 1);
    EXPECT_EQ(rig.views.propertyLoads, 1);
    EXPECT_TRUE(rig.views.dialogHidden);
    EXPECT_EQ(rig.views.searchCaption, QStringLiteral("Auto Set"));
    EXPECT_EQ(rig.views.caption,
              QStringLiteral(" connected on ") + board.PortPath() + " DAQ-Board type 2");
    // The type-2 period scale shows that the search also asked the found board its type, as the
    // caption's type suffix does.
    EXPECT_FLOAT_EQ(rig.link.PeriodScale, 0.0002f);
    EXPECT_TRUE(rig.port.IsOpen());
    EXPECT_EQ(rig.port.PortName(), board.PortPath());
    // The later peer received nothing, so the search stopped at the board that answered.
    EXPECT_TRUE(later.TakeReceived().isEmpty());
}

TEST(SearchTest, NothingFoundLeavesTheStatusAsItWas) {
    REQUIRE_BOARD_SIM();
    BoardSimProcess switchedOff({QStringLiteral("--no-answer")});
    LinkRig rig;
    rig.ports.ports = {kMissingPort};
    // The stored port is not in the port list but is tried as well, and it is the port left open
    // at the end.
    rig.store.StoreCommPort(switchedOff.PortPath());  // the stored port is searched too

    Search(rig);

    // With nothing found, the last status joins the not-found line with the open error of each
    // port that could not be opened; the silent board's port opened, so it adds no line.
    EXPECT_EQ(rig.views.statusTexts.last(),
              QStringLiteral("DAQ Board not found\nCannot open port ") + kMissingPort +
                  ": No such file or directory")
        << "a port that cannot be opened says why";
    EXPECT_TRUE(
        rig.views.statusTexts.contains(QStringLiteral("Connection on ") + switchedOff.PortPath()));
    EXPECT_EQ(rig.prompts.beeps, 0);
    EXPECT_FALSE(rig.views.dialogHidden);
    EXPECT_EQ(rig.views.caption, QStringLiteral(" unplugged"));
    EXPECT_EQ(rig.views.searchCaption, QStringLiteral("Auto Set"));
    EXPECT_EQ(rig.port.PortName(), switchedOff.PortPath()) << "the last port that opened";
    EXPECT_TRUE(rig.port.IsOpen());
}

TEST(SearchTest, PortsThisUserMayNotOpenSayWhyAndHowToGetAccess) {
    RawPtyPeer refused;
    LinkRig rig;
    rig.ports.ports = {kMissingPort, refused.PortPath()};
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(refused.PortPath()).constData(), &info), 0);
    // The owning group is read from the pty's own group id, so the expected hint names whatever
    // group the system gave the device.
    const QString group = QString::fromLocal8Bit(::getgrgid(info.st_gid)->gr_name);
    {
        // The search runs while a DeniedAccess object for the peer's path is alive; it is
        // destroyed before the checks.
        DeniedAccess denied(refused.PortPath());
        Search(rig);
    }
    const QStringList status = rig.views.statusTexts.last().split('\n');
    // Four lines are expected: the not-found heading, the missing port's error, the refused port's
    // error, and the hint naming the group.
    ASSERT_EQ(status.size(), 4) << rig.views.statusTexts.last().toStdString();
    EXPECT_EQ(status[0], QStringLiteral("DAQ Board not found"));
    EXPECT_EQ(status[1],
              QStringLiteral("Cannot open port ") + kMissingPort + ": No such file or directory")
        << "a missing port is no matter of rights";
    // Only the prefix is compared, since the error wording after it comes from the system.
    EXPECT_TRUE(
        status[2].startsWith(QStringLiteral("Cannot open port ") + refused.PortPath() + ": "))
        << status[2].toStdString();
    EXPECT_EQ(status[3], QStringLiteral("This user may not use the port: add the user to the "
                                        "group \"%1\" that owns it (sudo usermod -aG %1 $USER), "
                                        "then log out and log in again.")
                             .arg(group));
    EXPECT_TRUE(rig.prompts.messages.empty());
}

TEST(SearchTest, AfterTheUsbBoardIsUnpluggedACommandThatCannotBeSentIsReportedOnce) {
    // The HID rig provides a USB board that can be plugged and unplugged under the same link rig.
    HidRig h;
    LinkRig& r = h.rig;
    h.board.Plug();
    h.hid.ConnectToHID();
    // Waiting on both flags makes sure the USB link was up before the unplug.
    ASSERT_TRUE(WaitUntil([&] { return r.link.HidLink() && h.hid.BoardOpen(); }));
    h.board.Unplug();
    ASSERT_TRUE(WaitUntil([&] { return !r.link.HidLink(); }));
    RawPtyPeer first, second, third;
    r.ports.ports = {first.PortPath(), second.PortPath(), third.PortPath()};

    // The search runs with the USB link gone and three serial peers that never answer.
    Search(r);

    // One message in all, not one per tried port, says the board cannot be reached over USB.
    ASSERT_EQ(r.prompts.messages.size(), 1u);
    EXPECT_TRUE(r.prompts.messages[0].text.startsWith(
        QStringLiteral("The board cannot be reached over USB")))
        << r.prompts.messages[0].text.toStdString();
    EXPECT_EQ(r.views.statusTexts.last(), QStringLiteral("DAQ Board not found"));
    EXPECT_EQ(r.views.searchCaption, QStringLiteral("Auto Set"));
    // Each peer is still tried exactly once.
    for (const RawPtyPeer* peer : {&first, &second, &third})
        EXPECT_EQ(r.views.statusTexts.count(QStringLiteral("Connection on ") + peer->PortPath()),
                  1);
}

TEST(TypeQueryTest, TypeFixesTheScalesAndReplacesTheEarlierType) {
    REQUIRE_BOARD_SIM();
    struct Case {
        int type;
        float positionScale, periodScale;
        bool message;
    };
    // By these cases type 1 alone has a position scale other than 1; types 1 and 2 share a period
    // scale; type 3 and the unrecognised types 7 and 0 get type 3's scales, and only the
    // unrecognised types bring a message.
    const Case cases[] = {
        {1, 1.288f, 0.0002f, false},     {2, 1.0f, 0.0002f, false},
        {3, 1.0f, 0.0000833333f, false}, {7, 1.0f, 0.0000833333f, true},
        {0, 1.0f, 0.0000833333f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BoardSimProcess board({QStringLiteral("--type"), QString::number(c.type)});
        LinkRig rig;
        ASSERT_TRUE(rig.port.SetPortName(board.PortPath()));
        ASSERT_TRUE(Probe(rig));
        rig.views.caption = QStringLiteral("before");

        // Querying twice checks that the second answer replaces the first, so the status names one
        // type, not two; an unrecognised type brings its message on each query, hence two
        // messages.
        QueryType(rig);
        QueryType(rig);

        EXPECT_EQ(rig.status.LinkStatus, QStringLiteral(" connected on ") + board.PortPath() +
                                             " DAQ-Board type " + QString::number(c.type));
        EXPECT_FLOAT_EQ(rig.link.PositionScale, c.positionScale);
        EXPECT_FLOAT_EQ(rig.link.PeriodScale, c.periodScale);
        EXPECT_EQ(rig.status.BoardType, c.type);
        // The status text changes while the views' caption keeps the text set before the queries.
        EXPECT_EQ(rig.views.caption, QStringLiteral("before")) << "the caption waits";
        if (c.message) {
            ASSERT_EQ(rig.prompts.messages.size(), 2u);
            EXPECT_EQ(rig.prompts.messages[0].text,
                      QStringLiteral("Device not recognized: DEFAULT TIPO 3!!"));
            // The message carries no icon.
            EXPECT_EQ(rig.prompts.messages[0].icon, MessageIcon::None);
        } else {
            EXPECT_TRUE(rig.prompts.messages.empty());
        }
    }
}

TEST(TypeQueryTest, MissingReplyKeepsScalesAndStatus) {
    REQUIRE_BOARD_SIM();
    BoardSimProcess board({QStringLiteral("--no-answer")});
    LinkRig rig;
    ASSERT_TRUE(rig.OpenOn(board.PortPath()));
    rig.link.PositionScale = 1.0f;
    rig.link.PeriodScale = 0.0002f;

    // The silent board never answers the type query, so it reports failure.
    EXPECT_FALSE(QueryType(rig));

    // The board type stays zero, the scales set beforehand stay, the status turns to unplugged and
    // one message without an icon is shown.
    EXPECT_FALSE(rig.status.BoardType);
    EXPECT_FLOAT_EQ(rig.link.PositionScale, 1.0f);
    EXPECT_FLOAT_EQ(rig.link.PeriodScale, 0.0002f);
    EXPECT_EQ(rig.status.LinkStatus, QStringLiteral(" unplugged"));
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_EQ(rig.prompts.messages[0].icon, MessageIcon::None);
}

TEST(ChannelQueryTest, BoardReportsItsChannels) {
    REQUIRE_BOARD_SIM();
    BoardSimProcess board({});
    LinkRig rig;
    ASSERT_TRUE(rig.OpenOn(board.PortPath()));

    QueryInfo(rig);

    // Mask 0x07 has three bits set, matching the channel count of 3.
    EXPECT_EQ(rig.status.DeviceChannelMask, 0x07);
    EXPECT_EQ(rig.status.DeviceChannelCount, 3);
    EXPECT_EQ(rig.status.DeviceSamplingTime, 100);
    EXPECT_EQ(rig.status.DeviceSampleCount, 100);
    // The query leaves nothing unread in the port's buffer.
    EXPECT_EQ(rig.port.InBufferCount(), 0);
    EXPECT_TRUE(rig.prompts.messages.empty());
}

TEST(ChannelQueryTest, ShortfallsLeaveTheChannelsAsTheyWere) {
    struct Case {
        const char* what;
        QByteArray answer;
    };
    // Each answer falls short at a different point, as its label says; the empty one gives no
    // reply at all, so the query ends by its time-out.
    const Case cases[] = {
        {"first packet's byte 2 is not 2", QByteArray("$i\x03\x0f\x10\x00", 6)},
        {"second packet short", QByteArray("$i\x02\x0f", 4)},
        {"no answer", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawPtyPeer peer;
        LinkRig rig;
        ASSERT_TRUE(rig.OpenOn(peer.PortPath()));
        // The peer gives the same canned answer to every write, whatever the query asked.
        peer.SetResponder([&](const QByteArray&) { return c.answer; });
        // A shorter reply time-out keeps the no-answer case quick.
        rig.status.ReplyTimeoutMs = 300;

        QueryInfo(rig);

        EXPECT_EQ(rig.status.DeviceChannelMask, 0);
        EXPECT_EQ(rig.status.DeviceChannelCount, 0);
        EXPECT_EQ(rig.status.DeviceSamplingTime, 0);
        EXPECT_EQ(rig.port.InBufferCount(), 0) << "flushed at the end";
        EXPECT_TRUE(rig.prompts.messages.empty());
    }
}

TEST(StoredSettingsTest, StoredSettingsAndPortAreApplied) {
    LinkRig rig;
    // The values are written under the Properties group, where the store reads them.
    rig.settings.setValue("Properties/Settings", "9600,e,7,2");
    rig.settings.setValue("Properties/CommPort", "ttyUSB3");
    rig.settings.setValue("Properties/Handshaking", "2");
    rig.store.LoadPortSettings(rig.port);
    EXPECT_EQ(rig.port.Settings(), QStringLiteral("9600,e,7,2"));
    EXPECT_EQ(rig.port.PortName(), QStringLiteral("ttyUSB3"));
    EXPECT_EQ(rig.port.GetHandshaking(), Handshaking::None) << "stored handshaking is not read";
    EXPECT_TRUE(rig.prompts.messages.empty());
}

TEST(StoredSettingsTest, EmptyOrZeroPortLeavesThePortAndBadSettingsAreReported) {
    // An empty or "0" stored port leaves the port name that was set before the load.
    for (const char* stored : {"", "0"}) {
        LinkRig rig;
        ASSERT_TRUE(rig.port.SetPortName("ttyS1"));
        rig.settings.setValue("Properties/CommPort", stored);
        rig.store.LoadPortSettings(rig.port);
        EXPECT_EQ(rig.port.PortName(), QStringLiteral("ttyS1"));
    }

    LinkRig rig;
    rig.settings.setValue("Properties/Settings", "fast please");
    rig.settings.setValue("Properties/CommPort", "ttyUSB3");
    rig.store.LoadPortSettings(rig.port);
    // A settings text that cannot be read gives one exclamation message; the port keeps
    // 115200,n,8,1 and the stored port name is not applied.
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_EQ(rig.prompts.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(rig.port.Settings(), QStringLiteral("115200,n,8,1"));
    EXPECT_TRUE(rig.port.PortName().isEmpty()) << "a bad settings text stops the rest";
}

}  // namespace
}  // namespace tavrix::test

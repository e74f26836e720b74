// The USB HID link against a fake board: plugging, reception, commands as output reports,
// the type query and whole acquisitions.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <functional>
#include <iostream>

#include "device/hid_probe.h"
#include "device/hidapi_backend.h"
#include "support/exchange_wait.h"
#include "support/hid_rig.h"
#include "support/wait.h"

namespace tavrix::test {
namespace {

// Builds the 9-byte output report the board receives: byte 0 is the report ID 0 and the characters
// follow from byte 1, so "$F" gives 0, '$', 'F' and six zero bytes. Callers pass at most eight
// characters, the room left after the ID byte.
QByteArray OutputReport(const char* characters) {
    QByteArray report(9, '\0');
    for (int k = 0; characters[k] != '\0'; ++k)
        report[k + 1] = characters[k];
    return report;
}

// Eight records of one position count and one period, in the data after the report ID.
sim::HidReportData ReportOf(std::int16_t count, std::int32_t ticks) {
    // Every record carries the same count and period, so each of the eight decoded samples can be
    // checked against a single expected value.
    std::vector<sim::BoardRecord> records(8, sim::BoardRecord{count, ticks, 0});
    return sim::EncodeHidReport(records);
}

// Each test gets a fresh HidRig; r must be declared after h because it binds to h.rig, and members
// are initialised in declaration order.
class HidLinkTest : public ::testing::Test {
  protected:
    // Plugged, seen and opened, as after the start-up found it.
    void PlugAndConnect() {
        h.board.Plug();
        h.hid.ConnectToHID();
        // Both conditions are awaited because the link flag and the open handle are separate
        // states, and the tests that follow need the board readable and writable.
        ASSERT_TRUE(WaitUntil([&] { return r.link.HidLink() && h.hid.BoardOpen(); }));
    }

    HidRig h;
    LinkRig& r = h.rig;
};

TEST_F(HidLinkTest, PlugAndUnplugSetTheLinkAndTheCaption) {
    // Starting from a serial link shows that the HID watch alone changes nothing until a board is
    // actually listed.
    r.link.Kind = LinkKind::Serial;  // as before the start-up's decision
    h.hid.ConnectToHID();
    // One finished enumeration proves the watch has looked, so the missing link below comes from
    // the absent board and not from an early check.
    ASSERT_TRUE(WaitUntil([&] { return h.board.Enumerations() >= 1; }));
    EXPECT_FALSE(r.link.HidLink());
    EXPECT_TRUE(r.views.caption.isEmpty());

    h.board.Plug();
    ASSERT_TRUE(WaitUntil([&] { return r.link.HidLink(); }));
    EXPECT_FALSE(r.link.SerialLink());
    EXPECT_EQ(r.status.LinkStatus, QStringLiteral(" Plugged via HID"));
    EXPECT_EQ(r.views.caption, QStringLiteral(" Plugged via HID"));
    EXPECT_TRUE(h.hid.BoardOpen());

    h.board.Unplug();
    ASSERT_TRUE(WaitUntil([&] { return !r.link.HidLink(); }));
    EXPECT_EQ(r.status.LinkStatus, QStringLiteral(" Unplugged"));
    EXPECT_EQ(r.views.caption, QStringLiteral(" Unplugged"));
    EXPECT_FALSE(r.link.SerialLink()) << "no link is active until the board is back";
    ASSERT_TRUE(WaitUntil([&] { return !h.hid.BoardOpen(); }));

    // Back again: seen and opened anew.
    h.board.Plug();
    ASSERT_TRUE(WaitUntil([&] { return r.link.HidLink() && h.hid.BoardOpen(); }));
    EXPECT_EQ(r.views.caption, QStringLiteral(" Plugged via HID"));
    // One open for the first plug and one for the second; the unplug in between closed the first
    // handle.
    EXPECT_EQ(h.board.Opens(), 2);
    EXPECT_TRUE(r.prompts.messages.empty());

    // Disconnected: plugging is no longer followed.
    h.hid.DisconnectFromHID();
    EXPECT_FALSE(h.hid.BoardOpen());
    h.board.Unplug();
    RunEventsFor(1200);
    EXPECT_TRUE(r.link.HidLink());
}

TEST_F(HidLinkTest, OtherDevicesAreIgnored) {
    struct Case {
        const char* what;
        std::uint16_t vendor, product;
    };
    // Each case differs from the board in exactly one of vendor and product, so a match on only
    // one of the two IDs is shown to be not enough.
    const Case cases[] = {
        {"the board's vendor, product 0x0021", 0x0461, 0x0021},
        {"another vendor, the board's product", 0x0462, 0x0020},
    };
    h.hid.ConnectToHID();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.board.PlugOther(c.vendor, c.product);
        // Two more looks: the device has been listed by at least one of them.
        const int looks = h.board.Enumerations();
        // Two further enumerations are awaited because the one already under way may have started
        // before PlugOther; the second one surely lists the device.
        ASSERT_TRUE(WaitUntil([&] { return h.board.Enumerations() >= looks + 2; }));
        EXPECT_FALSE(r.link.HidLink());
        // The lower-case " unplugged" is the status before any board was seen, unlike "
        // Unplugged", which an unplug writes.
        EXPECT_EQ(r.status.LinkStatus, QStringLiteral(" unplugged"));
        EXPECT_TRUE(r.views.caption.isEmpty());
        EXPECT_EQ(h.board.Opens(), 0);
    }
}

// With the board present before connecting, the first enumeration finds it, so one processEvents
// pass is enough and no second look is needed.
TEST_F(HidLinkTest, BoardAlreadyAttachedIsSeenAtTheFirstLook) {
    h.board.Plug();
    h.hid.ConnectToHID();
    QCoreApplication::processEvents();
    EXPECT_TRUE(r.link.HidLink());
    EXPECT_EQ(h.board.Enumerations(), 1);
}

// Recording is on but no acquisition has begun, so reports are read into the input buffer and
// nothing decodes them.
TEST_F(HidLinkTest, ReportsWhileNotAcquiringOnlyFillTheBuffer) {
    PlugAndConnect();
    r.session.SetRecording(true);
    const sim::HidReportData data = ReportOf(1000, 5000);
    h.board.SendReport(data);
    ASSERT_TRUE(WaitUntil([&] { return h.hid.ReportsRead() == 1; }));

    const HidReportBuffer& in = h.hid.HidInBuffer();
    EXPECT_EQ(in[0], 0) << "report ID";
    EXPECT_TRUE(std::equal(data.begin(), data.end(), in.begin() + 1));
    // The first record's count 1000 is 0x03E8 and appears low byte first, 0xE8 then 0x03.
    EXPECT_EQ(in[2], 0xE8);
    EXPECT_EQ(in[3], 0x03);
    EXPECT_EQ(h.receiver.ReportsDecoded(), 0);
    EXPECT_EQ(r.state.SampleCount(), 0);
    EXPECT_TRUE(r.views.shift.isEmpty());
    EXPECT_EQ(r.views.chartedPoints, 0);
}

// Worked numbers: 1000 counts × 1.288 = 1288, shown as 128.8 cm; 5000 ticks × 0.0002 = 1 ms,
// stored as 0.001 s; 1.288 over 0.001 s gives a speed of 1288.
TEST_F(HidLinkTest, ReportsWhileAcquiringBecomeSamplesWithTheBoardsScales) {
    PlugAndConnect();
    r.link.PositionScale = 1.288f;
    r.link.PeriodScale = 0.0002f;
    r.session.SetRecording(true);
    r.session.Begin();

    h.board.SendReport(ReportOf(1000, 5000));
    ASSERT_TRUE(WaitUntil([&] { return h.receiver.ReportsDecoded() == 1; }));
    EXPECT_EQ(r.views.shift, QStringLiteral("Shift(cm)=  128.8"));
    ASSERT_EQ(r.state.SampleCount(), 8);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(r.state.Samples[i].Position, 1000 * 1.288f);
        EXPECT_FLOAT_EQ(r.state.Samples[i].Dt, 0.001f) << "5000 ticks of 0.0002 ms, in s";
        EXPECT_NEAR(r.state.Samples[i].Speed, 1288.0, 0.1) << "one count a record";
    }
    // All eight samples reach the chart at once because no serial backlog holds any back.
    EXPECT_EQ(r.views.chartedPoints, 8) << "the serial port is closed: no backlog";
}

TEST_F(HidLinkTest, CommandsGoOutAsOutputReports) {
    PlugAndConnect();
    EXPECT_FALSE(SendCommand(r.commands, "$F"));
    EXPECT_FALSE(SendCommand(r.commands, "$T"));
    // A shorter command leaves what the previous one wrote after it.
    EXPECT_FALSE(SendCommand(r.commands, "?"));
    const std::vector<QByteArray> expected = {OutputReport("$F"), OutputReport("$T"),
                                              OutputReport("?T")};
    EXPECT_EQ(h.board.Written(), expected);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(h.hid.HidOutBuffer().data()), 9),
              OutputReport("?T"));

    // Nine characters do not fit in the eight data bytes, so WriteCommand refuses and the board's
    // written list stays at three reports.
    EXPECT_FALSE(h.hid.WriteCommand("$$$$$$$$$")) << "nine characters do not fit";
    EXPECT_EQ(h.board.Written().size(), 3u);
}

TEST_F(HidLinkTest, TypeQueryReadsTheTypeFromTheNextInputReport) {
    // A rig built with 2 has its board answer the type query with type 2, as the status line below
    // shows.
    HidRig two(2);
    two.board.Plug();
    two.hid.ConnectToHID();
    ASSERT_TRUE(WaitUntil([&] { return two.hid.BoardOpen(); }));

    // QueryType writes "$D" and takes the type from byte 2 of the next input report, which also
    // sets that type's position and period scales.
    two.rig.QueryType();
    EXPECT_EQ(two.board.Written().back(), OutputReport("$D"));
    EXPECT_EQ(two.hid.HidInBuffer()[2], 2);
    EXPECT_EQ(two.rig.status.LinkStatus, QStringLiteral(" Plugged via HID DAQ-Board type 2"));
    EXPECT_FLOAT_EQ(two.rig.link.PositionScale, 1.0f);
    EXPECT_FLOAT_EQ(two.rig.link.PeriodScale, 0.0002f);
    EXPECT_TRUE(two.rig.prompts.messages.empty());
}

TEST_F(HidLinkTest, AcquisitionOverHidPublishesRowByRow) {
    sim::SquatSet set;
    set.reps = 4;
    set.depthMm = 400;
    set.concentricSpeed = 600;
    set.eccentricSpeed = 400;
    set.pauseTopS = 0.5;
    // Type 1 board streaming four squats of 400 mm; type 1 is the one whose position scale is
    // 1.288.
    HidRig lifts(1, sim::MotionProfile::Squats(set));
    LinkRig& l = lifts.rig;
    lifts.board.Plug();
    lifts.hid.ConnectToHID();
    ASSERT_TRUE(WaitUntil([&] { return lifts.hid.BoardOpen(); }));
    l.QueryType();
    ASSERT_FLOAT_EQ(l.link.PositionScale, 1.288f);
    l.session.SetRecording(true);

    QElapsedTimer elapsed;
    elapsed.start();
    l.PressStart();
    ASSERT_TRUE(l.state.Acquiring);
    EXPECT_EQ(l.views.displayResets, 1);
    // First the board must finish the whole profile, then every report it sent must be decoded,
    // because decoding runs behind reading.
    ASSERT_TRUE(WaitUntil([&] { return !lifts.board.Streaming(); })) << "the whole profile";
    ASSERT_TRUE(WaitUntil([&] {
        return lifts.receiver.ReportsDecoded() >= static_cast<qint64>(lifts.board.ProfileReports());
    }));
    std::cout << lifts.board.ProfileReports() << " reports read, handed over and analysed in "
              << elapsed.elapsed() << " ms\n";
    l.PressStop();
    EXPECT_FALSE(l.state.Acquiring);

    // "$D" comes from QueryType, "$T" then "$F" from PressStart, and the last "$T" from PressStop;
    // the type is already known, so the start asks for it again.
    const std::vector<QByteArray> commands = {OutputReport("$D"), OutputReport("$T"),
                                              OutputReport("$F"), OutputReport("$T")};
    EXPECT_EQ(lifts.board.Written(), commands);
    // Every lift is a row, the first one too.
    ASSERT_EQ(l.views.rows.size(), 4u);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const FinishedRepetition& row = l.views.rows[static_cast<std::size_t>(k - 1)];
        // Rows are numbered from 0 and repetitions from 1, so row k−1 is checked against
        // repetition k.
        const RepetitionRecord& rep = l.state.Repetitions[static_cast<std::size_t>(k)];
        EXPECT_EQ(row.number, k);
        EXPECT_FLOAT_EQ(row.concAvgSpeed, rep.ConcAvgSpeed);
        // 400 mm at a mean of 600 mm/s, one record a count of 1.288 mm.
        EXPECT_GT(rep.ConcShift, 380);
        EXPECT_LT(rep.ConcShift, 410);
        // The eccentric phase goes back down the same distance, so its shift is the negative of
        // the concentric one, within 5.
        EXPECT_NEAR(rep.EccShift, -rep.ConcShift, 5);
        EXPECT_GT(rep.ConcAvgSpeed, 500);
        EXPECT_LT(rep.ConcAvgSpeed, 750);
        EXPECT_GT(rep.ConcMaxSpeed, 850);
        EXPECT_LT(rep.ConcMaxSpeed, 1100);
        EXPECT_LT(rep.EccMaxSpeed, -500);
    }
    // Every report of the profile, each once.
    EXPECT_EQ(lifts.receiver.ReportsDecoded(), static_cast<qint64>(lifts.board.ProfileReports()));
    EXPECT_GT(l.state.SampleCount(), 0);
    // Shift text: two spaces, an optional minus and exactly one decimal.
    EXPECT_TRUE(QRegularExpression(R"(^Shift\(cm\)=  -?\d+\.\d$)").match(l.views.shift).hasMatch())
        << l.views.shift.toStdString();
    EXPECT_GT(l.views.chartedPoints, 0);
    EXPECT_TRUE(l.prompts.messages.empty());

    // Stopped: reports that still come are kept in the buffer only.
    const auto decoded = lifts.receiver.ReportsDecoded();
    lifts.board.SendReport(ReportOf(7, 100));
    ASSERT_TRUE(WaitUntil([&] { return lifts.hid.HidInBuffer()[2] == 7; }));
    EXPECT_EQ(lifts.receiver.ReportsDecoded(), decoded);
}

// Each case leaves the start command unwritable in another way; the start must fail at once with
// one critical message and leave the display and its rows alone.
TEST_F(HidLinkTest, StartWithACommandThatCannotBeWrittenStaysIdle) {
    struct Case {
        const char* what;
        std::function<void(HidRig&)> arrange;
    };
    const Case cases[] = {
        {"HID link set, no board open", [](HidRig& c) { c.rig.link.Kind = LinkKind::Hid; }},
        {"board open, writes fail",
         [](HidRig& c) {
             c.board.Plug();
             c.hid.ConnectToHID();
             ASSERT_TRUE(WaitUntil([&] { return c.hid.BoardOpen(); }));
             c.board.FailWrites(true);
         }},
        {"board unplugged after it was seen",
         [](HidRig& c) {
             c.board.Plug();
             c.hid.ConnectToHID();
             ASSERT_TRUE(WaitUntil([&] { return c.hid.BoardOpen(); }));
             c.board.Unplug();
             ASSERT_TRUE(WaitUntil([&] { return !c.rig.link.HidLink(); }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig per case keeps one case's board state and messages out of the next.
        HidRig idle;
        c.arrange(idle);
        LinkRig& l = idle.rig;
        l.views.rows.push_back({});  // a row of an earlier acquisition
        l.views.startButton = true;
        QElapsedTimer elapsed;
        elapsed.start();
        l.control.StartOrStop(true);
        ASSERT_TRUE(l.Settle());
        // Under 400 ms, because a refused write returns at once and no reply is awaited.
        EXPECT_LT(elapsed.elapsed(), 400) << "nothing is awaited";
        EXPECT_FALSE(l.state.Acquiring);
        EXPECT_FALSE(l.views.startButton);
        ASSERT_EQ(l.prompts.messages.size(), 1u);
        EXPECT_TRUE(l.prompts.messages[0].text.startsWith(kUnpluggedMessage));
        EXPECT_TRUE(l.prompts.messages[0].text.contains("cannot be reached over USB"));
        EXPECT_EQ(l.prompts.messages[0].icon, MessageIcon::Critical);
        EXPECT_EQ(l.prompts.messages[0].title, QStringLiteral("Tavrix"));
        // No display reset, so the earlier row pushed above is still listed.
        EXPECT_EQ(l.views.displayResets, 0);
        EXPECT_EQ(l.views.rows.size(), 1u);
    }
}

// The board was never asked its type, so the start writes "$T", then asks with "$D", and streams
// with "$F" only after the type is known.
TEST_F(HidLinkTest, StartAsksTheTypeOfABoardThatNeverToldIt) {
    HidRig two(2);
    two.board.Plug();
    two.hid.ConnectToHID();
    ASSERT_TRUE(WaitUntil([&] { return two.hid.BoardOpen(); }));
    ASSERT_FALSE(two.rig.status.BoardType) << "plugged in, not asked yet";

    two.rig.PressStart();
    ASSERT_TRUE(two.rig.state.Acquiring);
    const std::vector<QByteArray> commands = {OutputReport("$T"), OutputReport("$D"),
                                              OutputReport("$F")};
    EXPECT_EQ(two.board.Written(), commands);
    EXPECT_EQ(two.rig.status.BoardType, 2);
    EXPECT_FLOAT_EQ(two.rig.link.PositionScale, 1.0f);
    EXPECT_FLOAT_EQ(two.rig.link.PeriodScale, 0.0002f);
    EXPECT_TRUE(two.rig.prompts.messages.empty());
    two.rig.PressStop();
}

// Each case makes the start fail at a different step; afterwards the row, the single sample and
// repetition index 2 from the earlier set must all remain.
TEST_F(HidLinkTest, RefusedStartLeavesThePreviousSetAsItWas) {
    struct Case {
        const char* what;
        std::function<void(FakeHidBoard&)> arrange;
        bool typeAsked;  // before the start
        QString message;
    };
    const Case cases[] = {
        {"the type is never told", [](FakeHidBoard& b) { b.AnswerTypeQuery(false); }, false,
         UnknownTypeMessage()},
        {"\"$F\" cannot be written", [](FakeHidBoard& b) { b.FailCommand('F'); }, true,
         StartRefusedMessage("The board cannot be reached over USB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HidRig idle;
        LinkRig& l = idle.rig;
        idle.board.Plug();
        idle.hid.ConnectToHID();
        ASSERT_TRUE(WaitUntil([&] { return idle.hid.BoardOpen(); }));
        // For the "$F" case the type is asked beforehand so that the start does not ask it and the
        // failure lands on "$F" itself.
        if (c.typeAsked) {
            ASSERT_TRUE(l.QueryType());
        }
        c.arrange(idle.board);
        // The previous set: a listed row, a recorded sample, a repetition.
        l.views.rows.push_back({});
        l.LeaveAnEarlierSet();

        l.PressStart();
        EXPECT_FALSE(l.state.Acquiring);
        EXPECT_FALSE(l.views.startButton);
        ASSERT_EQ(l.prompts.messages.size(), 1u);
        EXPECT_EQ(l.prompts.messages[0].text, c.message);
        EXPECT_EQ(l.prompts.messages[0].icon, MessageIcon::Critical);
        EXPECT_EQ(l.views.displayResets, 0);
        EXPECT_EQ(l.views.rows.size(), 1u);
        EXPECT_EQ(l.state.SampleCount(), 1);
        EXPECT_EQ(l.state.RepIndex, 2);
        // Neither failure may let "$F" reach the board in any written report.
        for (const QByteArray& written : idle.board.Written())
            EXPECT_NE(written, OutputReport("$F")) << "never streams";
    }
}

// The board stays listed while its connections break, so it is opened a second time and the
// acquisition carries on with no message.
TEST_F(HidLinkTest, ReadErrorWhileTheBoardStaysListedOpensItAgain) {
    PlugAndConnect();
    ASSERT_TRUE(r.QueryType());
    r.PressStart();
    ASSERT_TRUE(r.state.Acquiring);

    h.board.BreakConnections();
    ASSERT_TRUE(WaitUntil([&] { return h.board.Opens() == 2 && h.hid.BoardOpen(); }));
    EXPECT_TRUE(r.state.Acquiring);
    EXPECT_TRUE(r.link.HidLink());
    EXPECT_TRUE(r.prompts.messages.empty());
    // A report sent after the reopen must still be decoded, showing that reading resumed on the
    // new handle.
    const auto decoded = h.receiver.ReportsDecoded();
    h.board.SendReport(ReportOf(10, 5000));
    ASSERT_TRUE(WaitUntil([&] { return h.receiver.ReportsDecoded() > decoded; }))
        << "reading goes on on the new connection";
    r.PressStop();
}

TEST_F(HidLinkTest, BoardThatCannotBeOpenedAgainStopsTheAcquisitionAndSaysWhy) {
    PlugAndConnect();
    ASSERT_TRUE(r.QueryType());
    r.PressStart();
    ASSERT_TRUE(r.state.Acquiring);

    // Opens fail before the connection breaks, so the reopen that follows the broken read cannot
    // succeed.
    h.board.FailOpens(QStringLiteral("Input/output error"));
    h.board.BreakConnections();
    ASSERT_TRUE(WaitUntil([&] { return !r.state.Acquiring; }));
    EXPECT_FALSE(r.views.startButton);
    EXPECT_FALSE(r.link.HidLink());
    EXPECT_EQ(r.views.caption, QStringLiteral(" Unplugged"));
    ASSERT_EQ(r.prompts.messages.size(), 1u);
    EXPECT_TRUE(r.prompts.messages[0].text.contains("DAQ Board on USB"));
    EXPECT_TRUE(r.prompts.messages[0].text.contains(FakeHidBoard::kBoardPath));

    // A new start is refused, and its message carries the open failure text given to FailOpens.
    r.PressStart();
    EXPECT_FALSE(r.state.Acquiring);
    ASSERT_EQ(r.prompts.messages.size(), 2u);
    EXPECT_TRUE(r.prompts.messages[1].text.contains("could not be opened again"));
    EXPECT_TRUE(r.prompts.messages[1].text.contains("Input/output error"));
}

// Access is denied on open: the message naming the udev rule must come once, even as the watch
// keeps looking.
TEST_F(HidLinkTest, BoardThatMayNotBeOpenedNamesTheUdevRuleOnce) {
    h.board.DenyAccess(true);
    h.board.Plug();
    h.hid.ConnectToHID();
    ASSERT_TRUE(WaitUntil([&] { return !r.prompts.messages.empty(); }));
    const int looks = h.board.Enumerations();
    // Two more enumerations after the first message show that later looks do not add another.
    ASSERT_TRUE(WaitUntil([&] { return h.board.Enumerations() >= looks + 2; }));
    ASSERT_EQ(r.prompts.messages.size(), 1u) << "told once, not at every look";
    const ShownMessage& shown = r.prompts.messages[0];
    EXPECT_EQ(shown.icon, MessageIcon::Exclamation);
    EXPECT_TRUE(shown.text.contains(FakeHidBoard::kBoardPath));
    EXPECT_TRUE(shown.text.contains("packaging/60-tavrix-daq-board.rules"));
    EXPECT_TRUE(shown.text.contains("/etc/udev/rules.d/"));
    EXPECT_TRUE(shown.text.contains("udevadm"));
    EXPECT_TRUE(r.link.HidLink()) << "plugged, if not usable";
    EXPECT_FALSE(h.hid.BoardOpen());

    // With the rule in place, plugging the board in again opens it.
    h.board.DenyAccess(false);
    h.board.Unplug();
    ASSERT_TRUE(WaitUntil([&] { return !r.link.HidLink(); }));
    h.board.Plug();
    ASSERT_TRUE(WaitUntil([&] { return h.hid.BoardOpen(); }));
    EXPECT_EQ(r.prompts.messages.size(), 1u);
}

// The start-up's probe.
TEST(HidProbeTest, AttachedBoardIsChosenWithABeepAndItsType) {
    HidRig h;
    LinkRig& r = h.rig;
    h.board.Plug();
    // The probe looks through the link it is given; the rig's one stays unused.
    auto hid =
        std::make_unique<HidTransport>(h.board, r.link, r.status, h.receiver, r.views, r.prompts);
    r.commands.SetHidDevice(nullptr);

    QElapsedTimer elapsed;
    elapsed.start();
    std::optional<bool> seen;
    ProbeHid(*hid, r.commands, r.link, r.prompts, [&](bool s) { seen = s; });
    // ProbeHid returns before answering; the callback runs later from the event loop.
    EXPECT_FALSE(seen) << "the answer comes from the event loop";
    ASSERT_TRUE(WaitUntil([&] { return seen.has_value(); }));
    // The probe takes at least 500 ms before answering.
    EXPECT_GE(elapsed.elapsed(), 500);
    ASSERT_TRUE(*seen);
    EXPECT_TRUE(r.link.HidLink());
    EXPECT_FALSE(r.link.SerialLink());
    EXPECT_EQ(r.commands.Hid(), hid.get());
    EXPECT_EQ(r.prompts.beeps, 1);
    EXPECT_FALSE(r.port.IsOpen()) << "no serial port is opened";

    // What the start-up does next: stop the board, ask its type.
    EXPECT_FALSE(SendCommand(r.commands, "$T"));
    r.QueryType();
    EXPECT_TRUE(AwaitDone([&](auto done) { r.discovery.QueryDeviceInfo(done); }));
    EXPECT_EQ(r.status.LinkStatus, QStringLiteral(" Plugged via HID DAQ-Board type 1"));
    // The device info query leaves the channel count at 0 over HID.
    EXPECT_EQ(r.status.DeviceChannelCount, 0) << "the channel query is serial only";
    EXPECT_TRUE(r.prompts.messages.empty());
}

TEST(HidProbeTest, NoBoardLeavesTheSerialFallBackToTheCaller) {
    HidRig h;
    LinkRig& r = h.rig;
    // A device with other IDs: the probe must answer false and install nothing.
    h.board.PlugOther(0x046d, 0xc077);  // a mouse
    auto hid =
        std::make_unique<HidTransport>(h.board, r.link, r.status, h.receiver, r.views, r.prompts);
    r.commands.SetHidDevice(nullptr);

    std::optional<bool> seen;
    ProbeHid(*hid, r.commands, r.link, r.prompts, [&](bool s) { seen = s; });
    ASSERT_TRUE(WaitUntil([&] { return seen.has_value(); }));
    EXPECT_FALSE(*seen);
    EXPECT_FALSE(r.link.HidLink());
    EXPECT_EQ(r.commands.Hid(), nullptr);
    EXPECT_EQ(r.prompts.beeps, 0);
    EXPECT_EQ(r.status.LinkStatus, QStringLiteral(" unplugged"));

    // Plugged later: nobody follows it any more.
    const int looks = h.board.Enumerations();
    h.board.Plug();
    RunEventsFor(700);
    EXPECT_EQ(h.board.Enumerations(), looks);
    EXPECT_FALSE(r.link.HidLink());
}

// The real back end on this machine: hidapi starts, lists what is there, and says so when
// the board is not plugged in.
TEST(HidapiBackendTest, ListsDevicesAndReportsAMissingBoard) {
    // Uses the machine's real hidapi back end; the test is skipped when a real board is present,
    // because then the open would succeed.
    HidapiBackend backend;
    const auto devices = backend.Enumerate();
    for (const HidDeviceInfo& d : devices) {
        if (d.IsBoard())
            GTEST_SKIP() << "a real board is plugged in";
    }
    HidOpenFailure failure;
    EXPECT_EQ(backend.Open(kBoardVendorId, kBoardProductId, &failure), nullptr);
    EXPECT_EQ(failure.kind, HidOpenError::NotFound);
}

}  // namespace
}  // namespace tavrix::test

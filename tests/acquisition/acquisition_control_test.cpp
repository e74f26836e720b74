// Start, stream, stop and zero against the simulated board, and the faults of a board that
// is switched off or goes away mid-acquisition.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <iostream>
#include <optional>

#include "support/board_sim_process.h"
#include "support/denied_access.h"
#include "support/exchange_wait.h"
#include "support/link_rig.h"
#include "support/raw_pty_peer.h"
#include "support/wait.h"

namespace tavrix::test {
namespace {

#define REQUIRE_BOARD_SIM()            \
    if (!BoardSimProcess::Available()) \
    GTEST_SKIP() << "the simulated board is not part of this build"

class RecordingFiles final : public MeasurementFiles {
  public:
    void SetStopped() override { calls << "stopped"; }
    void SaveStoppedSet(std::function<void()> finished) override {
        calls << "saved";
        finished();
    }
    void DataReset() override {}
    QStringList calls;
};

// A rig on the simulated board, probed and identified as the start-up does it.
class AcquisitionTest : public ::testing::Test {
  protected:
    void Connect(const QStringList& boardArguments) {
        board = std::make_unique<BoardSimProcess>(boardArguments);
        ASSERT_FALSE(board->PortPath().isEmpty()) << board->Diagnostics().toStdString();
        ASSERT_TRUE(rig.port.SetPortName(board->PortPath()));
        Identify();
        rig.control.SetMeasurementFiles(&files);
    }
    // The probe and the type query, run to their end.
    void Identify() {
        ASSERT_TRUE(rig.Probe());
        ASSERT_TRUE(rig.QueryType());
    }
    // The board playing `csv` ("time_s,position_mm" lines) as fast as it is read.
    void ConnectToLift(const char* csv) {
        QFile profile(profileDir.filePath("lift.csv"));
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write(csv);
        profile.close();
        Connect({"--fast", "--profile", profile.fileName()});
    }

    QTemporaryDir profileDir;
    LinkRig rig;
    RecordingFiles files;
    std::unique_ptr<BoardSimProcess> board;
};

TEST_F(AcquisitionTest, StreamOfRepetitionsIsPublishedRowByRow) {
    REQUIRE_BOARD_SIM();
    Connect({"--fast", "--reps", "4", "--depth", "400", "--conc-speed", "600", "--ecc-speed", "400",
             "--pause", "0.5"});
    rig.session.SetRecording(true);

    rig.PressStart();
    ASSERT_TRUE(rig.state.Acquiring);
    EXPECT_TRUE(rig.views.startButton);
    EXPECT_EQ(rig.views.displayResets, 1);
    // Every lift is a row, shown once the bar stops at its top.
    ASSERT_TRUE(WaitUntil([&] { return rig.views.rows.size() >= 4; }))
        << rig.views.rows.size() << " rows, RepIndex " << rig.state.RepIndex;
    RunEventsFor(300);
    rig.PressStop();

    EXPECT_FALSE(rig.state.Acquiring);
    EXPECT_FALSE(rig.views.startButton);
    EXPECT_EQ(files.calls, QStringList({"stopped", "saved"}))
        << "recording on: the stopped set is written";
    ASSERT_EQ(rig.views.rows.size(), 4u);
    // The same lift four times: the figures agree with the motion played (400 mm at a mean
    // of 600 mm/s, peaking at 1.875 times the mean) and with each other. One record stands for
    // 6 counts of 1.288 mm, and the phases begin and end where the speed crosses 20 and 15 mm/s.
    const RepetitionRecord& first = rig.state.Repetitions[1];
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const FinishedRepetition& row = rig.views.rows[static_cast<std::size_t>(k - 1)];
        const RepetitionRecord& rep = rig.state.Repetitions[static_cast<std::size_t>(k)];
        EXPECT_EQ(row.number, k);
        EXPECT_EQ(row.columns[0], std::to_string(k));
        EXPECT_EQ(row.columns[3], std::to_string(static_cast<int>(std::lround(rep.ConcShift))));
        EXPECT_FLOAT_EQ(row.concAvgSpeed, rep.ConcAvgSpeed);

        EXPECT_GT(rep.ConcShift, 340);
        EXPECT_LT(rep.ConcShift, 410);
        EXPECT_NEAR(rep.EccShift, -rep.ConcShift, 8);
        EXPECT_GT(rep.ConcAvgSpeed, 500);
        EXPECT_LT(rep.ConcAvgSpeed, 900);
        EXPECT_GT(rep.ConcMaxSpeed, 900);
        EXPECT_LT(rep.ConcMaxSpeed, 1400);
        EXPECT_LT(rep.EccMaxSpeed, -500);

        EXPECT_NEAR(rep.ConcShift, first.ConcShift, 8);
        EXPECT_NEAR(rep.ConcAvgSpeed, first.ConcAvgSpeed, first.ConcAvgSpeed * 0.05);
        EXPECT_NEAR(rep.ConcLasting, first.ConcLasting, 0.03);
    }
    EXPECT_GT(rig.state.SampleCount(), 0);
    EXPECT_TRUE(rig.views.shift.startsWith("Shift(cm)=  "));
    EXPECT_TRUE(rig.prompts.messages.empty());

    // Stopped: nothing more is taken from the port.
    const auto blocks = rig.receiver.BlocksReceived();
    RunEventsFor(300);
    EXPECT_EQ(rig.receiver.BlocksReceived(), blocks);
}

TEST_F(AcquisitionTest, RealTimeBoardIsChartedAndStopWithoutRecordingWritesNothing) {
    REQUIRE_BOARD_SIM();
    Connect({"--reps", "1"});
    rig.PressStart();
    ASSERT_TRUE(WaitUntil([&] { return rig.views.chartedPoints >= 10; }));
    EXPECT_TRUE(rig.state.LivePlot);
    rig.PressStop();
    EXPECT_FALSE(rig.state.Acquiring);
    EXPECT_EQ(files.calls, QStringList({"stopped"})) << "kept for a save, not written";
    EXPECT_EQ(rig.state.SampleCount(), 0);
}

TEST_F(AcquisitionTest, SwitchedOffBoardLeavesEverythingAsItWas) {
    REQUIRE_BOARD_SIM();
    board = std::make_unique<BoardSimProcess>(QStringList{"--no-answer"});
    ASSERT_TRUE(rig.OpenOn(board->PortPath()));
    rig.status.ReplyTimeoutMs = 500;
    rig.views.rows.push_back({});  // a row of an earlier acquisition
    rig.LeaveAnEarlierSet();

    QElapsedTimer elapsed;
    elapsed.start();
    rig.PressStart();

    EXPECT_GE(elapsed.elapsed(), 450) << "given up after the reply time-out";
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_EQ(rig.prompts.messages[0].text, StartRefusedMessage("The board did not answer."));
    EXPECT_EQ(rig.prompts.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(rig.prompts.messages[0].title, QStringLiteral("Tavrix"));
    EXPECT_FALSE(rig.views.startButton);
    EXPECT_FALSE(rig.state.Acquiring);
    EXPECT_EQ(rig.views.displayResets, 0);
    EXPECT_EQ(rig.views.rows.size(), 1u);
    EXPECT_EQ(rig.state.SampleCount(), 1);
}

TEST_F(AcquisitionTest, StartThatCannotReachTheLineSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(RawPtyPeer&, LinkRig&)> arrange;
        QString detail;
    };
    const Case cases[] = {
        {"a port this user may not open", [](RawPtyPeer&, LinkRig&) {},
         QStringLiteral("This user may not use the port: add the "
                        "user to the group")},
        {"a line held by its handshaking",
         [](RawPtyPeer& peer, LinkRig& r) {
             ASSERT_TRUE(r.port.SetHandshaking(Handshaking::XonXoff));
             ASSERT_TRUE(r.port.OpenPort());
             peer.Write("\x13");
             RunEventsFor(50);
         },
         QStringLiteral("did not take \"$T\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawPtyPeer peer;
        LinkRig r;
        r.status.ReplyTimeoutMs = 500;
        ASSERT_TRUE(r.port.SetPortName(peer.PortPath()));
        c.arrange(peer, r);
        r.views.startButton = true;
        {
            std::optional<DeniedAccess> denied;
            if (!r.port.IsOpen())
                denied.emplace(peer.PortPath());
            r.control.StartOrStop(true);
        }
        ASSERT_TRUE(r.Settle());
        EXPECT_FALSE(r.state.Acquiring);
        EXPECT_FALSE(r.views.startButton);
        ASSERT_EQ(r.prompts.messages.size(), 1u);
        const QString text = r.prompts.messages[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Unplugged or turned-off device!\n\n")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(peer.PortPath())) << text.toStdString();
        EXPECT_TRUE(text.contains(c.detail)) << text.toStdString();
    }
}

TEST_F(AcquisitionTest, PortThatCannotBeOpenedRefusesTheStartAtOnce) {
    LinkRig& r = rig;
    ASSERT_TRUE(r.port.SetPortName("/nonexistent/ttyTAVRIX0"));
    QElapsedTimer elapsed;
    elapsed.start();
    rig.PressStart();
    EXPECT_LT(elapsed.elapsed(), 400) << "no reply is awaited from a port that is not open";
    ASSERT_EQ(r.prompts.messages.size(), 1u);
    EXPECT_TRUE(r.prompts.messages[0].text.startsWith(
        QStringLiteral("Unplugged or turned-off device!\n\nCannot open port "
                       "/nonexistent/ttyTAVRIX0: No such file or directory")))
        << r.prompts.messages[0].text.toStdString();
    EXPECT_FALSE(r.views.startButton);

    // A zero's stop has nothing to send to: the failure is shown plainly.
    r.PressZero();
    ASSERT_EQ(r.prompts.messages.size(), 2u);
    EXPECT_EQ(r.prompts.messages[1].icon, MessageIcon::None);
    EXPECT_TRUE(r.prompts.messages[1].text.contains("/nonexistent/ttyTAVRIX0"));
}

TEST_F(AcquisitionTest, ZeroStopsTheAcquisitionAndTakesThePositionAsZero) {
    REQUIRE_BOARD_SIM();
    ConnectToLift("time_s,position_mm\n0,0\n0.5,0\n1.0,300\n");
    rig.session.SetRecording(true);

    rig.PressStart();
    const auto shiftCm = [&] { return rig.views.shift.mid(12).toInt(); };
    ASSERT_TRUE(WaitUntil([&] { return shiftCm() >= 25; })) << rig.views.shift.toStdString();

    rig.PressZero();
    EXPECT_FALSE(rig.state.Acquiring);
    EXPECT_FALSE(rig.views.startButton);
    // The recorded set it stopped is written, or the next start would drop it.
    EXPECT_EQ(files.calls, QStringList({"stopped", "saved"}));
    const auto blocks = rig.receiver.BlocksReceived();
    RunEventsFor(300);
    EXPECT_EQ(rig.receiver.BlocksReceived(), blocks) << "the zero does not restart";
    rig.PressZero();
    EXPECT_EQ(files.calls.size(), 2) << "a zero with no set running writes nothing";

    rig.PressStart();
    ASSERT_TRUE(rig.state.Acquiring);
    ASSERT_TRUE(WaitUntil([&] { return rig.receiver.BlocksReceived() > blocks + 5; }));
    EXPECT_EQ(rig.views.shift, QStringLiteral("Shift(cm)=  0"));
    EXPECT_TRUE(rig.prompts.messages.empty());
}

// A zero pressed while the start waits for the board's answers: sent then, its "$T" and "$Z"
// would be read as the start's answers. It runs once the start is through.
TEST_F(AcquisitionTest, ZeroPressedWhileTheStartWaitsRunsOnceStarted) {
    REQUIRE_BOARD_SIM();
    // Every start plays the lift from 200 mm up to 300 mm.
    ConnectToLift("time_s,position_mm\n0,200\n0.5,200\n1.0,300\n");
    rig.session.SetRecording(true);
    rig.views.startButton = true;
    rig.control.StartOrStop(true);
    ASSERT_EQ(rig.control.State(), ControlState::Starting);
    rig.control.ZeroPosition();
    ASSERT_TRUE(rig.Settle());
    EXPECT_FALSE(rig.state.Acquiring);
    EXPECT_FALSE(rig.views.startButton);
    EXPECT_TRUE(rig.prompts.messages.empty());
    EXPECT_EQ(files.calls, QStringList({"stopped", "saved"}));

    // The board took the zero somewhere between 200 and 300 mm: the lift played again ends
    // at 10 cm or under, not at 30.
    RunEventsFor(300);
    rig.PressStart();
    ASSERT_TRUE(rig.state.Acquiring);
    RunEventsFor(500);
    const int shiftCm = rig.views.shift.mid(12).toInt();
    EXPECT_GE(shiftCm, 0) << rig.views.shift.toStdString();
    EXPECT_LE(shiftCm, 10) << rig.views.shift.toStdString();
    EXPECT_TRUE(rig.prompts.messages.empty());
    rig.PressStop();
}

TEST_F(AcquisitionTest, ResetClearsDataAndDisplaysWithoutStopping) {
    REQUIRE_BOARD_SIM();
    Connect({"--fast", "--reps", "2", "--pause", "0.3"});
    rig.session.SetRecording(true);
    rig.PressStart();
    ASSERT_TRUE(WaitUntil([&] { return !rig.views.rows.empty(); }));

    rig.control.ResetData();
    EXPECT_TRUE(rig.state.Acquiring);
    EXPECT_EQ(rig.views.displayResets, 2);
    EXPECT_EQ(rig.state.RepIndex, 0);
    EXPECT_FLOAT_EQ(rig.state.UpStartPos, 1024.0f);
    rig.PressStop();
}

TEST_F(AcquisitionTest, PortVanishingStopsTheAcquisitionKeepsTheDataAndAllowsANewStart) {
    REQUIRE_BOARD_SIM();
    QTemporaryDir dir;
    const QString link = dir.filePath("board");
    const QStringList arguments = {"--fast", "--reps", "200", "--pause", "0.2", "--link", link};
    board = std::make_unique<BoardSimProcess>(arguments);
    ASSERT_FALSE(board->PortPath().isEmpty()) << board->Diagnostics().toStdString();
    ASSERT_TRUE(rig.port.SetPortName(link));
    Identify();
    rig.control.SetMeasurementFiles(&files);
    rig.session.SetRecording(true);

    rig.PressStart();
    ASSERT_TRUE(WaitUntil([&] { return rig.views.rows.size() >= 2; }));
    QElapsedTimer elapsed;
    elapsed.start();
    board->Kill();
    // An unplugged adapter takes its device node with it. Left behind, the link would point at
    // a terminal number the system hands to the next simulated board, another test's maybe.
    QFile::remove(link);
    ASSERT_TRUE(WaitUntil([&] { return !rig.state.Acquiring; }));
    ASSERT_TRUE(rig.Settle());
    std::cout << "acquisition stopped " << elapsed.elapsed() << " ms after the board vanished\n";

    EXPECT_FALSE(rig.views.startButton);
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_TRUE(rig.prompts.messages[0].text.contains(link)) << "names the port";
    EXPECT_EQ(rig.prompts.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(files.calls, QStringList({"stopped", "saved"})) << "recording keeps what it has";
    const auto samples = rig.state.SampleCount();
    const auto rows = rig.views.rows.size();
    EXPECT_GT(samples, 0);
    EXPECT_GE(rig.state.RepIndex, 2);
    RunEventsFor(300);
    EXPECT_EQ(rig.state.SampleCount(), samples);
    EXPECT_EQ(rig.views.rows.size(), rows);

    // The program stays usable: a start while the port is away is refused, one after it is
    // back works.
    rig.PressStart();
    EXPECT_FALSE(rig.state.Acquiring);
    EXPECT_TRUE(rig.prompts.messages.back().text.startsWith(
        QStringLiteral("Unplugged or turned-off device!\n\nCannot open port ")))
        << rig.prompts.messages.back().text.toStdString();

    board = std::make_unique<BoardSimProcess>(arguments);
    ASSERT_FALSE(board->PortPath().isEmpty()) << board->Diagnostics().toStdString();
    // A loaded machine may take longer than the board's half second to start the new
    // simulated board; the start itself is what is under test here.
    rig.status.ReplyTimeoutMs = 3000;
    rig.PressStart();
    ASSERT_TRUE(rig.state.Acquiring);
    ASSERT_TRUE(WaitUntil([&] { return !rig.views.rows.empty(); }));
    rig.PressStop();
}

}  // namespace
}  // namespace tavrix::test

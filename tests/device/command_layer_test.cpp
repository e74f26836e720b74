// The command layer against a pseudo-terminal whose far end the test writes itself.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>

#include "engine/bytes.h"
#include "support/exchange_wait.h"
#include "support/link_rig.h"
#include "support/raw_pty_peer.h"
#include "support/wait.h"

namespace tavrix::test {
namespace {

std::chrono::microseconds ProcessCpuTime() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

class CommandLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(rig.OpenOn(peer.PortPath())) << rig.port.LastOpenFailure().toStdString();
        rig.status.ReplyTimeoutMs = 500;
    }
    // Lets the bytes the peer wrote reach the port's buffer.
    void ExpectWaiting(qint64 count) {
        ASSERT_TRUE(WaitUntil([&] { return rig.port.InBufferCount() >= count; }));
        RunEventsFor(50);
        ASSERT_EQ(rig.port.InBufferCount(), count);
    }

    RawPtyPeer peer;
    LinkRig rig;
};

TEST_F(CommandLayerTest, ShortReplyEndsByTimeOutAndTheByteWaitsForTheNextFlush) {
    rig.session.SetSerialStream(true);
    rig.port.SetInputLength(12);
    peer.Write("$");

    QElapsedTimer elapsed;
    elapsed.start();
    const Reply reply = AwaitReplyBytes(rig.commands, 2);

    EXPECT_EQ(reply, Reply{0});
    EXPECT_GE(elapsed.elapsed(), 450);
    EXPECT_EQ(rig.port.InBufferCount(), 1);
    EXPECT_TRUE(rig.state.SerialStreamOn) << "the wait puts back what it found";
    EXPECT_EQ(rig.port.InputLength(), 12);

    rig.commands.FlushInput();
    EXPECT_EQ(rig.port.InBufferCount(), 0);
    EXPECT_EQ(rig.port.InputLength(), 12);
}

TEST_F(CommandLayerTest, LongerInputGivesTheAwaitedCountAndKeepsTheRest) {
    peer.Write("?YES12");
    ExpectWaiting(6);

    const Reply reply = AwaitReplyBytes(rig.commands, 4);

    EXPECT_EQ(BytesToString(reply), "?YES");
    EXPECT_EQ(rig.port.InBufferCount(), 2);
    EXPECT_EQ(BytesToString(AwaitReplyBytes(rig.commands, 2)), "12");
}

TEST_F(CommandLayerTest, ReplyArrivingDuringTheWaitEndsItAtOnce) {
    QTimer::singleShot(100, [&] { peer.Write("$T"); });
    QElapsedTimer elapsed;
    elapsed.start();

    const Reply reply = AwaitReplyBytes(rig.commands, 2);

    EXPECT_EQ(BytesToString(reply), "$T");
    EXPECT_LT(elapsed.elapsed(), 450) << "ended by the reply, not by the time-out";
}

TEST_F(CommandLayerTest, ExchangeTimeOutIsItsOwnAndLeavesTheLinksTimeOutAlone) {
    Exchange probe;
    probe.replyBytes = 1;
    probe.timeoutMs = 150;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(RunExchange(rig.commands, probe).reply, Reply{0});
    EXPECT_LT(elapsed.elapsed(), 450);
    EXPECT_EQ(rig.status.ReplyTimeoutMs, 500);

    elapsed.restart();
    EXPECT_EQ(AwaitReplyBytes(rig.commands, 1), Reply{0});
    EXPECT_GE(elapsed.elapsed(), 450);
}

// Callers chain exchanges from their callbacks: a callback never runs inside Queue, and the
// exchanges reach the board one after the other in their order.
TEST_F(CommandLayerTest, ExchangesRunInOrderAndReportFromTheEventLoop) {
    QStringList ends;
    Exchange stop;
    stop.command = "$T";
    stop.replyBytes = 2;
    Exchange start;
    start.command = "$F";
    rig.commands.Queue(stop, [&](const ExchangeResult& r) {
        ends << "stop " + QString::fromLatin1(BytesToString(r.reply).c_str());
    });
    rig.commands.Queue(start, [&](const ExchangeResult& r) {
        ends << (r.Sent() ? "start sent" : "start failed");
    });
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_TRUE(rig.commands.Busy());

    // The second command goes only after the first one's reply.
    QByteArray heard;
    ASSERT_TRUE(WaitUntil([&] {
        heard += peer.TakeReceived();
        return heard.size() >= 2;
    }));
    RunEventsFor(100);
    heard += peer.TakeReceived();
    EXPECT_EQ(heard, "$T");
    peer.Write("$T");
    ASSERT_TRUE(WaitUntil([&] { return ends.size() == 2; }));
    EXPECT_EQ(ends, (QStringList{"stop $T", "start sent"}));
    ASSERT_TRUE(WaitUntil([&] {
        heard += peer.TakeReceived();
        return heard.size() >= 4;
    }));
    EXPECT_EQ(heard, "$T$F");
    EXPECT_FALSE(rig.commands.Busy());
}

TEST_F(CommandLayerTest, ReceiveHandlerLeavesReplyBytesAloneDuringAWait) {
    rig.session.Begin();
    rig.session.SetSerialStream(true);
    rig.port.SetInputLength(12);
    QTimer::singleShot(50, [&] { peer.Write(QByteArray(30, 'R')); });

    const Reply reply = AwaitReplyBytes(rig.commands, 2);

    // The reply is taken first; what follows it is the stream's again: 28 bytes, two whole
    // blocks taken and the rest left for the next arrival.
    EXPECT_EQ(BytesToString(reply), "RR");
    EXPECT_TRUE(rig.state.SerialStreamOn);
    EXPECT_TRUE(WaitUntil([&] { return rig.receiver.BlocksReceived() == 2; }));
    RunEventsFor(50);
    EXPECT_EQ(rig.receiver.BlocksReceived(), 2);
    EXPECT_EQ(rig.port.InBufferCount(), 4);
}

TEST_F(CommandLayerTest, CommandsGoOutUnchangedWithoutTerminator) {
    ASSERT_FALSE(SendCommand(rig.commands, "$T"));
    ASSERT_FALSE(SendCommand(rig.commands, "?"));
    QByteArray heard;
    ASSERT_TRUE(WaitUntil([&] {
        heard += peer.TakeReceived();
        return heard.size() >= 3;
    }));
    RunEventsFor(50);
    heard += peer.TakeReceived();
    EXPECT_EQ(heard, QByteArray("$T?"));
}

TEST_F(CommandLayerTest, CommandToAClosedPortReportsTheFailureNamingThePort) {
    rig.port.Close();
    const auto failure = SendCommand(rig.commands, "$T");
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(peer.PortPath())) << failure->toStdString();
    // Flushing a closed port is silent, and a wait on it ends by its time-out.
    rig.commands.FlushInput();
    EXPECT_EQ(AwaitReplyBytes(rig.commands, 2), Reply{0});
}

TEST_F(CommandLayerTest, CommandTheLineDoesNotTakeFailsAfterTheReplyTimeOutAndNeverGoesLater) {
    // The far end holds the line with XOFF, as a board holds CTS low under RTS handshaking.
    ASSERT_TRUE(rig.port.SetHandshaking(Handshaking::XonXoff));
    peer.Write("\x13");
    RunEventsFor(50);

    QElapsedTimer elapsed;
    elapsed.start();
    const auto failure = SendCommand(rig.commands, "$T");
    ASSERT_TRUE(failure) << "a command still pending is not sent";
    EXPECT_GE(elapsed.elapsed(), 450) << "the line had the reply time-out to take it";
    EXPECT_LT(elapsed.elapsed(), 10000) << "never a hang";
    EXPECT_TRUE(failure->contains(peer.PortPath())) << failure->toStdString();
    EXPECT_TRUE(failure->contains(QStringLiteral("did not take \"$T\" within 500 ms")))
        << failure->toStdString();
    EXPECT_EQ(rig.port.OutBufferCount(), 0);

    // Released, the line carries the next command and never the one that failed.
    peer.Write("\x11");
    ASSERT_FALSE(SendCommand(rig.commands, "$F"));
    QByteArray heard;
    ASSERT_TRUE(WaitUntil([&] {
        heard += peer.TakeReceived();
        return heard.size() >= 2;
    }));
    RunEventsFor(50);
    heard += peer.TakeReceived();
    EXPECT_EQ(heard, QByteArray("$F"));

    // The channel query writes past the link choice: it is bounded the same way.
    peer.Write("\x13");
    RunEventsFor(50);
    elapsed.restart();
    EXPECT_TRUE(AwaitDone([&](auto done) { rig.discovery.QueryDeviceInfo(done); }));
    EXPECT_LT(elapsed.elapsed(), 10000);
    peer.Write("\x11");
    RunEventsFor(100);
    EXPECT_TRUE(peer.TakeReceived().isEmpty());
}

TEST_F(CommandLayerTest, AReplyWaitHoldsNothingAndSleeps) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);

    QElapsedTimer elapsed;
    elapsed.start();
    const auto cpuBefore = ProcessCpuTime();
    EXPECT_EQ(AwaitReplyBytes(rig.commands, 4), Reply{0});
    const auto cpu = ProcessCpuTime() - cpuBefore;

    EXPECT_GE(elapsed.elapsed(), 450);
    EXPECT_GE(ticks, 5) << "timers run while the reply is awaited";
    EXPECT_LT(cpu, std::chrono::milliseconds(200)) << "the wait sleeps between events";
}

}  // namespace
}  // namespace tavrix::test

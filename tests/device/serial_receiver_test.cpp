// Reception of sample blocks, with the test writing the board's records itself.

#include <gtest/gtest.h>

#include "engine/decoders.h"
#include "support/link_rig.h"
#include "support/raw_pty_peer.h"
#include "support/wait.h"

namespace tavrix::test {
namespace {

// Packs one 6-byte record low byte first: a 16-bit position, then a 32-bit period. Negatives pass
// through the unsigned casts as two's complement, so −200 becomes 0xFF38 and is written 0x38,
// 0xFF. Two records make the 12-byte block set in SetUp.
QByteArray Record(std::int16_t position, std::int32_t period) {
    QByteArray r;
    const auto p = static_cast<std::uint16_t>(position);
    const auto t = static_cast<std::uint32_t>(period);
    r.append(static_cast<char>(p & 0xFF)).append(static_cast<char>(p >> 8));
    for (int shift = 0; shift < 32; shift += 8)
        r.append(static_cast<char>((t >> shift) & 0xFF));
    return r;
}

class SerialReceiverTest : public ::testing::Test {
  protected:
    // Position scale 1.0 keeps counts as positions; 5000 ticks × 0.0002 gives 1 ms. The input
    // length of 12 is one block of two records.
    void SetUp() override {
        ASSERT_TRUE(rig.OpenOn(peer.PortPath())) << rig.port.LastOpenFailure().toStdString();
        rig.link.PositionScale = 1.0f;
        rig.link.PeriodScale = 0.0002f;
        rig.StreamWithoutABoard();
        rig.port.SetInputLength(12);
    }
    // Gives pending reads 200 ms to run, so a count still at zero afterwards means nothing was
    // taken.
    void Settle() { RunEventsFor(200); }

    RawPtyPeer peer;
    LinkRig rig;
};

TEST_F(SerialReceiverTest, BlockIsTakenOnlyWhileMoreThanABlockWaits) {
    // Exactly 12 bytes must stay unread; a block is taken only while more than 12 are waiting.
    const QByteArray block = Record(-200, 5000) + Record(-190, -5000);
    peer.Write(block);
    Settle();
    EXPECT_EQ(rig.receiver.BlocksReceived(), 0) << "exactly 12 bytes waiting: nothing is read";
    EXPECT_EQ(rig.port.InBufferCount(), 12);

    peer.Write(block.left(1));
    ASSERT_TRUE(WaitUntil([&] { return rig.receiver.BlocksReceived() == 1; }));
    EXPECT_EQ(rig.port.InBufferCount(), 1);

    // 1 + 24 waiting: two blocks go, one byte stays.
    peer.Write(block.mid(1) + block.left(1) + block.mid(1) + block.left(1));
    // Settling after the third block shows that the last single byte is not taken as a block.
    ASSERT_TRUE(WaitUntil([&] { return rig.receiver.BlocksReceived() == 3; }));
    Settle();
    EXPECT_EQ(rig.receiver.BlocksReceived(), 3);
    EXPECT_EQ(rig.port.InBufferCount(), 1);
}

TEST_F(SerialReceiverTest, RecordsBecomeSamplesWithTheBoardsScales) {
    // The trailing "x" makes 13 bytes waiting, so the block is taken and the extra byte stays.
    peer.Write(Record(-200, 5000) + Record(-250, -5000) + "x");
    ASSERT_TRUE(WaitUntil([&] { return rig.receiver.BlocksReceived() == 1; }));

    ASSERT_EQ(rig.state.SampleCount(), 2);
    EXPECT_FLOAT_EQ(rig.state.Samples[0].Position, -200.0f);
    EXPECT_FLOAT_EQ(rig.state.Samples[0].Dt, 0.001f);
    EXPECT_FLOAT_EQ(rig.state.Samples[1].Position, -250.0f);
    EXPECT_FLOAT_EQ(rig.state.Samples[1].Dt, -0.001f);
    EXPECT_FLOAT_EQ(rig.state.Samples[1].Speed, -5000.0f) << "6 mm in 1 ms, clamped";
    // The newest position, −250, is shown in cm as −25.
    EXPECT_EQ(rig.views.shift, QStringLiteral("Shift(cm)=  -25")) << "the newest position";
    EXPECT_EQ(rig.views.chartedPoints, 2);
}

TEST_F(SerialReceiverTest, NothingIsTakenOutsideAnAcquisitionOrDuringAReplyWait) {
    struct Case {
        bool acquiring, streamOn;
    };
    // Idle with the stream on, then acquiring with the stream off; each must leave all 40 bytes
    // unread. FlushInput clears the bytes the previous case left behind.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        rig.commands.FlushInput();
        if (c.acquiring)
            rig.session.Begin();
        else
            rig.session.Stop();
        rig.session.SetSerialStream(c.streamOn);
        peer.Write(QByteArray(40, '\0'));
        ASSERT_TRUE(WaitUntil([&] { return rig.port.InBufferCount() == 40; }));
        Settle();
        EXPECT_EQ(rig.receiver.BlocksReceived(), 0);
        EXPECT_EQ(rig.port.InBufferCount(), 40);
    }
}

TEST_F(SerialReceiverTest, HiddenTimeGraphGetsNothingButTheAnalysisRuns) {
    rig.views.timeGraphVisible = false;
    // Five blocks plus the trailing "x" make 61 bytes, enough for all five blocks to be taken.
    for (int i = 0; i < 5; ++i)
        peer.Write(Record(static_cast<std::int16_t>(10 * i), 5000) + Record(0, 0));
    peer.Write("x");
    ASSERT_TRUE(WaitUntil([&] { return rig.receiver.BlocksReceived() == 5; }));
    EXPECT_EQ(rig.views.chartedPoints, 0);
    EXPECT_EQ(rig.state.SampleCount(), 10);
}

}  // namespace
}  // namespace tavrix::test

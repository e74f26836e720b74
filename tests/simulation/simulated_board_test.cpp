/*
 * Tests the simulated board by driving it on a clock the test sets: a Session hands bytes to
 * Receive at its current time, and Take moves the clock, calls Advance, copies all of Output and
 * Consumes it. The tests check the echo of each command and the data it appends, and the wait for
 * a letter after a lone "$". They also check the real-time stream of serial records from each "$F"
 * and its idle records after the profile, zeroing on "$Z", the fast mode's bounded chunk, and a
 * board that answers nothing. Expected streams come from CaptureRecords through
 * EncodeSerialRecord, so the board must match the record source byte for byte.
 */
#include "simulation/simulated_board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/captures.h"
#include "simulation/record_encoding.h"

namespace tavrix::sim {
namespace {

// One 200 mm squat at 500 mm/s each way; restBeforeS keeps its default.
MotionProfile OneSquat() {
    SquatSet set;
    set.reps = 1;
    set.depthMm = 200;
    set.concentricSpeed = 500;
    set.eccentricSpeed = 500;
    set.pauseTopS = 0.5;
    set.pauseBottomS = 0.2;
    return MotionProfile::Squats(set);
}

// Drives the board on a clock the test sets.
struct Session {
    // The profile is moved into the board, so each Session replays its own copy from the start.
    explicit Session(BoardSettings settings = {}, MotionProfile profile = OneSquat())
        : board(std::move(profile), settings) {}

    void Send(const std::string& text) {
        board.Receive(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                      now);
    }
    // Advance runs before Output so everything due by `at` is in the buffer; Consume then drops
    // exactly the bytes read, so the next Take returns only what came later.
    std::string Take(double at) {
        now = at;
        board.Advance(now);
        const auto out = board.Output();
        std::string text(out.begin(), out.end());
        board.Consume(out.size());
        return text;
    }

    SimulatedBoard board;
    // Starting at 100 s rather than zero shows that event times count from when a command was
    // received, as in 100 + kCommandWait.
    double now = 100;
};

// Builds binary reply bytes, such as a type code or a zero, so they can be compared with the text
// echo.
std::string Bytes(std::initializer_list<int> values) {
    std::string text;
    for (const int v : values)
        text.push_back(static_cast<char>(v));
    return text;
}

// Concatenates each record's serial encoding, in the order the board streams them.
std::string Serial(const std::vector<BoardRecord>& records) {
    std::string text;
    for (const BoardRecord& r : records) {
        const auto bytes = EncodeSerialRecord(r);
        text.append(bytes.begin(), bytes.end());
    }
    return text;
}

// Each case gets a fresh board of type 3, so "$D" answers 3; "xyz\r\n" gets no reply, and in "$$D"
// the first "$" is echoed alone before "$D" is answered.
TEST(SimulatedBoard, EchoesEachCommandAndAppendsItsData) {
    struct Case {
        std::string command;
        std::string reply;
    };
    const Case cases[] = {
        {"?", "?YES"},
        {"$T", "$T"},
        {"$Z", "$Z"},
        {"$D", "$D" + Bytes({3})},
        {"$i", "$i" + Bytes({2, 0x07, 100, 0})},
        {"$F", "$F"},
        {"xyz\r\n", ""},
        {"$x", "$"},  // a "$" not followed by a command letter stood alone
        {"$$D", "$$D" + Bytes({3})},
        {"$?", "$?YES"},
    };
    for (const Case& c : cases) {
        BoardSettings settings;
        settings.boardType = 3;
        Session s(settings);
        s.Send(c.command);
        EXPECT_EQ(s.Take(s.now + 0.05), c.reply) << c.command;
    }
}

TEST(SimulatedBoard, ALoneDollarIsAnsweredOnlyAfterWaitingForALetter) {
    Session s;
    s.Send("$");
    EXPECT_EQ(s.board.NextEventTime(), 100 + SimulatedBoard::kCommandWait);
    // Nothing is out at 100.02 and the lone "$" is by 100.03, so kCommandWait lies above 0.02 s
    // and at most 0.03 s.
    EXPECT_EQ(s.Take(100.02), "");
    EXPECT_EQ(s.Take(100.03), "$");
    EXPECT_EQ(s.board.NextEventTime(), SimulatedBoard::kNever);

    // The letter may come in a later read, within the wait.
    s.Send("$");
    // A second read 0.01 s later, inside the wait, completes "$D"; the default board type answers
    // 1.
    s.now += 0.01;
    s.Send("D");
    EXPECT_EQ(s.Take(s.now + 0.1), "$D" + Bytes({1}));

    // A letter that comes too late, even before the board got round to answering, is not
    // part of the command.
    s.Send("$");
    // 0.05 s is past the wait, so the "D" stands as a byte of its own and gets no reply.
    s.now += 0.05;
    s.Send("D");
    EXPECT_EQ(s.Take(s.now + 0.1), "$");
}

TEST(SimulatedBoard, StreamsTheProfileInRealTimeFromEachStart) {
    const MotionProfile profile = OneSquat();
    const auto records = CaptureRecords(profile, 1, RecordLink::Serial);
    std::vector<BoardRecord> firstSecond;
    for (const BoardRecord& r : records) {
        if (r.time <= 1.0)
            firstSecond.push_back(r);
    }

    Session s;
    s.Send("$F");
    EXPECT_EQ(s.Take(100), "$F");
    EXPECT_TRUE(s.board.Streaming());
    // The first record is due at its profile time counted from the "$F" received at 100 s.
    EXPECT_DOUBLE_EQ(s.board.NextEventTime(), 100 + records.front().time);
    EXPECT_EQ(s.Take(101), Serial(firstSecond));

    // The whole profile by its end, then idle records while the load rests.
    std::string rest = s.Take(100 + profile.Duration());
    EXPECT_EQ(Serial(records), Serial(firstSecond) + rest);
    // After the profile the board keeps sending idle records: three in 0.3 s, one each 0.1 s.
    EXPECT_EQ(s.Take(100 + profile.Duration() + 0.3).size(), 3 * kSerialRecordSize);

    // Stopping ends the stream; starting again plays the profile from its beginning.
    s.Send("$T");
    EXPECT_EQ(s.Take(s.now + 5), "$T");
    EXPECT_FALSE(s.board.Streaming());
    s.Send("$F");
    const double start = s.now;
    EXPECT_EQ(s.Take(start + 1), "$F" + Serial(firstSecond));
}

TEST(SimulatedBoard, TakesTheCurrentPositionAsZero) {
    std::string error;
    const auto profile = MotionProfile::FromCsvText("0,0\n0.5,100\n1,100\n", "lift", &error);
    ASSERT_TRUE(profile) << error;
    Session s({}, *profile);
    s.Send("$F");
    s.Take(s.now + 2);
    s.Send("$T$Z");
    EXPECT_EQ(s.Take(s.now + 0.1), "$T$Z");

    // The lift ended on count 78 (100 mm is 77.6 counts, 13 steps of 6), so its first step
    // now reads 6 - 78.
    s.Send("$F");
    const std::string stream = s.Take(s.now + 0.3);
    ASSERT_GE(stream.size(), 2 + kSerialRecordSize);
    const auto first = reinterpret_cast<const std::uint8_t*>(stream.data()) + 2;
    // The first record's position is the two little-endian bytes after the two-byte "$F" echo.
    EXPECT_EQ(static_cast<std::int16_t>(first[0] | first[1] << 8), -72);
}

TEST(SimulatedBoard, FastModeKeepsAChunkReadyAndNoMore) {
    BoardSettings settings;
    settings.realTime = false;
    Session s(settings);
    s.Send("$F");
    s.board.Advance(s.now);
    const std::size_t ready = s.board.Output().size();
    // At least kFastChunk bytes but less than one record more, so the board fills up to the chunk
    // in whole records.
    EXPECT_GE(ready, SimulatedBoard::kFastChunk);
    EXPECT_LT(ready, SimulatedBoard::kFastChunk + kSerialRecordSize);
    EXPECT_EQ(s.board.NextEventTime(), SimulatedBoard::kNever);  // waits for the reader

    s.board.Consume(ready);
    // Once the reader has taken the chunk, the next event time is already past, so a driving loop
    // advances again at once.
    EXPECT_LT(s.board.NextEventTime(), s.now);  // due at once
    s.board.Advance(s.now);
    EXPECT_GE(s.board.Output().size(), SimulatedBoard::kFastChunk);
}

TEST(SimulatedBoard, ASwitchedOffBoardNeverAnswersNorStreams) {
    BoardSettings settings;
    settings.answers = false;
    Session s(settings);
    // With answers off, none of the five commands is echoed and "$F" starts no stream.
    s.Send("$?$D$i$F$Z");
    EXPECT_EQ(s.Take(s.now + 10), "");
    EXPECT_FALSE(s.board.Streaming());
    EXPECT_EQ(s.board.NextEventTime(), SimulatedBoard::kNever);
}

}  // namespace
}  // namespace tavrix::sim

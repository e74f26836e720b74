// The simulated board program end to end, through its real pseudo-terminal.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <thread>

#include "engine/board.h"
#include "engine/decoders.h"
#include "raw_terminal.h"
#include "support/board_sim_process.h"

namespace {

// The simulated board program, with arguments and answers as this file writes them.
class BoardProcess : public tavrix::test::BoardSimProcess {
  public:
    // Wraps BoardSimProcess with the std::string and std::chrono interface the tests below use.
    explicit BoardProcess(const std::vector<std::string>& arguments)
        : BoardSimProcess(ToQt(arguments)) {}
    // The board ends as it is asked to, removing its link.
    ~BoardProcess() { Terminate(); }
    // The tests treat an empty path as a failed start and print ErrorOutput when that happens.
    std::string path() const { return PortPath().toStdString(); }
    std::string ErrorOutput() { return Diagnostics().toStdString(); }
    // The timeout is passed on as a whole number of milliseconds in an int.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout) {
        return BoardSimProcess::WaitForExit(static_cast<int>(timeout.count()));
    }

  private:
    static QStringList ToQt(const std::vector<std::string>& arguments) {
        QStringList list;
        for (const std::string& argument : arguments)
            list << QString::fromStdString(argument);
        return list;
    }
};

constexpr auto kReply = 10s;  // generous: the machine may be busy

// Each int is narrowed to one char, so Bytes({2}) is the single byte 2 and values above 127 are
// kept as raw bytes.
std::string Bytes(std::initializer_list<int> values) {
    std::string text;
    for (const int v : values)
        text.push_back(static_cast<char>(v));
    return text;
}

// The decoder needs the scales for this board type and the serial link kind.
tavrix::LinkState SerialLinkOf(int boardType) {
    tavrix::LinkState link;
    tavrix::UseBoardScales(link, tavrix::ScalesForBoardType(boardType));
    link.Kind = tavrix::LinkKind::Serial;
    return link;
}

// Decodes whole records from the stream as the serial transport would.
struct StreamReader {
    // A partial record left at the end of one Add is kept in pending and completed by the bytes of
    // the next call. For a record size R, 2R+3 pending bytes decode two records and keep 3.
    explicit StreamReader(int boardType) : link(SerialLinkOf(boardType)) {}

    tavrix::LinkState link;
    std::string pending;
    // positions and periods run in parallel, with one entry per decoded record taken from the
    // first slot of each block.
    std::vector<double> positions;
    std::vector<float> periods;

    void Add(const std::string& bytes) {
        pending += bytes;
        const std::size_t whole = pending.size() - pending.size() % tavrix::kSerialRecordBytes;
        const auto* data = reinterpret_cast<const std::uint8_t*>(pending.data());
        for (std::size_t at = 0; at < whole; at += tavrix::kSerialRecordBytes) {
            const auto block =
                tavrix::DecodeSerialBlock(std::span(data + at, tavrix::kSerialRecordBytes), link);
            positions.push_back(block.Positions[0]);
            periods.push_back(block.Periods[0]);
        }
        pending.erase(0, whole);
    }
};

// The --link symlink must point at the printed path while the board runs and be gone once it ends.
TEST(BoardSimProgram, AnswersTheProbeTypeAndChannelQueries) {
    const std::string link = testing::TempDir() + "board_sim_test_link";
    {
        // The inner scope destroys the board before the final check that the link has been
        // removed.
        BoardProcess board({"--type", "2", "--link", link});
        ASSERT_FALSE(board.path().empty()) << board.ErrorOutput();
        EXPECT_EQ(std::filesystem::read_symlink(link), board.path());

        RawTerminal port(link);
        ASSERT_TRUE(port.ok());
        // Each command's bytes come back first, and the type-dependent replies carry the 2 given
        // by --type.
        port.Write("$");
        EXPECT_EQ(port.Read(1, kReply), "$");
        port.Write("?");
        EXPECT_EQ(port.Read(4, kReply), "?YES");
        port.Write("$D");
        EXPECT_EQ(port.Read(3, kReply), "$D" + Bytes({2}));
        port.Write("$i");
        EXPECT_EQ(port.Read(3, kReply), "$i" + Bytes({2}));
        EXPECT_EQ(port.Read(3, kReply), Bytes({0x07, 100, 0}));
        port.Write("$Z");
        EXPECT_EQ(port.Read(2, kReply), "$Z");
        port.Write("$T");
        EXPECT_EQ(port.Read(2, kReply), "$T");
        // After the last reply, nothing more may arrive.
        EXPECT_EQ(port.ReadUntilQuiet(200ms, kReply), "");
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST(BoardSimProgram, StreamsARepetitionInRealTimeUntilStopped) {
    BoardProcess board({"--reps", "1", "--depth", "150", "--pause", "0.2", "--conc-speed", "500",
                        "--ecc-speed", "500"});
    ASSERT_FALSE(board.path().empty()) << board.ErrorOutput();
    RawTerminal port(board.path());
    ASSERT_TRUE(port.ok());

    port.Write("$F");
    ASSERT_EQ(port.Read(2, kReply), "$F");
    // Decodes with the scales for board type 1.
    StreamReader stream(1);
    double lowest = 0;
    bool backUp = false;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!backUp && std::chrono::steady_clock::now() < deadline) {
        // Reads at most 6 bytes, waiting at most 1 s, per round. backUp is recomputed for every
        // record and so reflects the latest one: it is true when the lowest position seen is below
        // -140 and that record is back above -2.
        stream.Add(port.Read(6, 1s));
        for (const double p : stream.positions) {
            lowest = std::min(lowest, p);
            backUp = lowest < -140 && p > -2;
        }
    }
    EXPECT_TRUE(backUp) << "lowest " << lowest;
    EXPECT_NEAR(lowest, -150, 6 * 1.288);
    ASSERT_FALSE(stream.positions.empty());
    EXPECT_EQ(stream.positions.front(), 0);
    EXPECT_EQ(stream.periods.front(), 0);  // the rest before the first repetition
    EXPECT_TRUE(
        std::any_of(stream.periods.begin(), stream.periods.end(), [](float p) { return p < 0; }));
    EXPECT_TRUE(
        std::any_of(stream.periods.begin(), stream.periods.end(), [](float p) { return p > 0; }));

    // "$T" comes after whole records, and then nothing more: the stream has stopped, so
    // what follows a probe is its reply alone.
    port.Write("$T");
    // pending may hold part of a record read before "$T". Adding it back keeps the record bytes
    // whole, so the tail minus its two echoed bytes must be a multiple of 6.
    const std::string tail = stream.pending + port.ReadUntilQuiet(500ms, kReply);
    ASSERT_GE(tail.size(), 2u);
    EXPECT_EQ(tail.substr(tail.size() - 2), "$T");
    EXPECT_EQ((tail.size() - 2) % 6, 0u);
    port.Write("?");
    EXPECT_EQ(port.Read(4, kReply), "?YES");
    EXPECT_EQ(port.ReadUntilQuiet(300ms, kReply), "");
}

TEST(BoardSimProgram, FastModeOutrunsTheClock) {
    // Twenty repetitions last over a minute in real time; fast mode delivers them sooner.
    BoardProcess board({"--fast", "--reps", "20", "--depth", "300"});
    ASSERT_FALSE(board.path().empty()) << board.ErrorOutput();
    RawTerminal port(board.path());
    ASSERT_TRUE(port.ok());

    port.Write("$F");
    ASSERT_EQ(port.Read(2, kReply), "$F");
    StreamReader stream(1);
    // A top is counted each time the load comes back above -2 after going below -250. down carries
    // over between rounds, and clearing positions each round counts each record only once.
    int tops = 0;
    bool down = false;
    const auto deadline = std::chrono::steady_clock::now() + 50s;
    while (tops < 20 && std::chrono::steady_clock::now() < deadline) {
        stream.Add(port.Read(1 << 16, 100ms));
        for (const double p : stream.positions) {
            if (p < -250)
                down = true;
            if (down && p > -2) {
                down = false;
                ++tops;
            }
        }
        stream.positions.clear();
    }
    EXPECT_EQ(tops, 20);
}

TEST(BoardSimProgram, SurvivesTheReaderClosingAndReopening) {
    const std::string profile = testing::TempDir() + "board_sim_test_lift.csv";
    {
        std::ofstream out(profile);
        // The profile holds 0 for half a second, rises to 300 by 1.5 s, then holds until 60 s.
        out << "time_s,position_mm\n0,0\n0.5,0\n1.5,300\n60,300\n";
    }
    BoardProcess board({"--profile", profile});
    ASSERT_FALSE(board.path().empty()) << board.ErrorOutput();
    {
        RawTerminal port(board.path());
        ASSERT_TRUE(port.ok());
        port.Write("$F");
        ASSERT_EQ(port.Read(2, kReply), "$F");
        StreamReader stream(1);
        // Reads until the latest position reaches 50. An empty read after kReply fails the test
        // instead of looping forever.
        while (stream.positions.empty() || stream.positions.back() < 50) {
            const std::string more = port.Read(6, kReply);
            ASSERT_FALSE(more.empty());
            stream.Add(more);
        }
    }
    // Away while the board streams, then back.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(board.Running());
    for (int round = 0; round < 2; ++round) {
        RawTerminal port(board.path());
        ASSERT_TRUE(port.ok());
        port.Write("$T");
        // Drains the records that queued up while the port was closed; the "$T" echo must come
        // last.
        const std::string drained = port.ReadUntilQuiet(500ms, kReply);
        ASSERT_GE(drained.size(), 2u);
        EXPECT_EQ(drained.substr(drained.size() - 2), "$T");
        port.Write("?");
        EXPECT_EQ(port.Read(4, kReply), "?YES");
        port.Write("$F");
        // Restarts the stream, so the next reopen again finds the board streaming.
        EXPECT_EQ(port.Read(2, kReply), "$F");
    }
    EXPECT_TRUE(board.Running());
    std::filesystem::remove(profile);
}

TEST(BoardSimProgram, ASwitchedOffBoardAnswersNothing) {
    // With --no-answer, probes get no bytes back but the process keeps running.
    BoardProcess board({"--no-answer"});
    ASSERT_FALSE(board.path().empty()) << board.ErrorOutput();
    RawTerminal port(board.path());
    ASSERT_TRUE(port.ok());
    port.Write("$");
    port.Write("?");
    port.Write("$D$i$F");
    EXPECT_EQ(port.ReadUntilQuiet(700ms, kReply), "");
    EXPECT_TRUE(board.Running());
}

TEST(BoardSimProgram, DisappearsAfterTheGivenTime) {
    const std::string link = testing::TempDir() + "board_sim_test_drop";
    // After the drop time, the terminal must hang up, the program must exit with code 0 and the
    // link must be gone.
    BoardProcess board({"--drop-after", "1", "--link", link});
    ASSERT_FALSE(board.path().empty()) << board.ErrorOutput();
    RawTerminal port(board.path());
    ASSERT_TRUE(port.ok());
    port.Write("?");
    EXPECT_EQ(port.Read(4, kReply), "?YES");
    EXPECT_TRUE(port.WaitForHangUp(30s));
    EXPECT_EQ(board.WaitForExit(30s), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

// The pauses at the top and at the bottom set apart: the still records the board sends while
// the load rests tell how long it rested at each end.
TEST(BoardSimProgram, TopAndBottomPausesAreSetApart) {
    const std::string capture = testing::TempDir() + "board_sim_test_pauses.bin";
    struct Rest {
        int top = 0, bottom = 0;
    };
    // Runs three repetitions to the end, writing the stream to the capture file, then counts still
    // records (period 0) sitting exactly at the highest and the lowest positions.
    auto restsOf = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--reps", "3", "--capture", capture});
        BoardProcess board(arguments);
        // Each run must finish within kReply.
        EXPECT_EQ(board.WaitForExit(kReply), 0) << board.ErrorOutput();
        std::ifstream in(capture, std::ios::binary);
        StreamReader stream(1);
        stream.Add(std::string(std::istreambuf_iterator<char>(in), {}));
        const auto [low, high] =
            std::minmax_element(stream.positions.begin(), stream.positions.end());
        Rest rest;
        for (std::size_t i = 0; i < stream.positions.size(); ++i) {
            if (stream.periods[i] != 0)
                continue;  // a step, not a still record
            // Exact equality picks out the records that rest at each end.
            rest.top += stream.positions[i] == *high;
            rest.bottom += stream.positions[i] == *low;
        }
        std::filesystem::remove(capture);
        return rest;
    };
    const Rest longTop = restsOf({"--pause-top", "2", "--pause-bottom", "0.2"});
    const Rest longBottom = restsOf({"--pause-top", "0.2", "--pause-bottom", "2"});
    // --pause sets both; an end given on its own holds over it.
    const Rest both = restsOf({"--pause", "2"});
    // With --pause at 2 and --pause-bottom at 0.2, the top should match both and the bottom should
    // match longTop.
    const Rest override = restsOf({"--pause", "2", "--pause-bottom", "0.2"});
    // Still records come about ten a second; the rest before the first lift is at the top in
    // every run, so runs are told apart by how many more each end holds: 3 x 1.8 s.
    EXPECT_GT(longTop.top - longBottom.top, 40) << longTop.top << " against " << longBottom.top;
    EXPECT_GT(longBottom.bottom - longTop.bottom, 40)
        << longBottom.bottom << " against " << longTop.bottom;
    EXPECT_GT(both.bottom - longTop.bottom, 40);
    EXPECT_NEAR(override.top, both.top, 3);
    EXPECT_NEAR(override.bottom, longTop.bottom, 3);
}

TEST(BoardSimProgram, RefusesBadOptionsWithOneLine) {
    const std::string malformed = testing::TempDir() + "board_sim_test_bad.csv";
    {
        std::ofstream out(malformed);
        // The second line has a position that is not a number.
        out << "0,0\n1,x\n";
    }
    // Each case must make the program exit with code 2, print no path, and write exactly one line,
    // ending in a newline, to stderr.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--reps", "0"},
        {"--reps", "two"},
        {"--depth", "-5"},
        {"--conc-speed", "0"},
        {"--type", "256"},
        {"--idle", "sometimes"},
        {"--drop-after"},
        {"--profile", malformed},
        {"--profile", testing::TempDir() + "board_sim_test_missing.csv"},
        {"--profile", malformed, "--reps", "3"},
        {"--pause-top", "-1"},
        {"--pause-bottom", "long"},
        {"--profile", malformed, "--pause-top", "1"},
        {"extra"},
    };
    for (const auto& arguments : cases) {
        BoardProcess board(arguments);
        // The trace names the first argument and the second, if there is one.
        SCOPED_TRACE(arguments.front() + (arguments.size() > 1 ? " " + arguments[1] : ""));
        EXPECT_EQ(board.WaitForExit(kReply), 2);
        EXPECT_EQ(board.path(), "");
        const std::string error = board.ErrorOutput();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_EQ(error.back(), '\n');
    }
    std::filesystem::remove(malformed);
}

}  // namespace

#include "engine/acquisition_session.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/board.h"
#include "recording_display.h"
#include "simulation/captures.h"
#include "simulation/motion_profile.h"

namespace tavrix {
namespace {

std::vector<std::uint8_t> FourSquats(LinkKind kind) {
    sim::SquatSet set;
    set.reps = 4;
    set.depthMm = 500;
    set.concentricSpeed = 500;
    set.eccentricSpeed = 400;
    const auto profile = sim::MotionProfile::Squats(set);
    return kind == LinkKind::Serial ? sim::SerialCapture(profile, 1) : sim::HidCapture(profile, 1);
}

// Four lifts that each stall 150 mm up, long enough to be shown, and then go on to the top.
std::vector<std::uint8_t> FourStalledSquats(LinkKind kind) {
    std::string text = "0,0\n2,0\n";
    double t = 2;
    for (int rep = 0; rep < 4; ++rep) {
        text += std::to_string(t + 1.2) + ",-500\n";
        text += std::to_string(t + 1.7) + ",-500\n";
        text += std::to_string(t + 2.2) + ",-350\n";
        text += std::to_string(t + 2.9) + ",-350\n";
        text += std::to_string(t + 3.6) + ",0\n";
        text += std::to_string(t + 4.8) + ",0\n";
        t += 4.8;
    }
    std::string error;
    const auto profile = sim::MotionProfile::FromCsvText(text, "stalls", &error);
    return kind == LinkKind::Serial ? sim::SerialCapture(*profile, 1)
                                    : sim::HidCapture(*profile, 1);
}

class AcquisitionSessionTest : public ::testing::Test {
  protected:
    AcquisitionSessionTest() {
        UseBoardScales(link, ScalesForBoardType(1));
        test.Vmax = 500;
        test.UpperLimitPct = 110;
        test.LowerLimitPct = 90;
        test.MinShiftMm = 100;
    }

    ReplayOutcome Replay(AcquisitionSession& s, LinkKind kind) {
        const auto bytes = FourSquats(kind);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        return s.ReplayCapture(in, kind);
    }

    LinkState link;
    TestParameters test;
    TextLocale locale = TextLocale::C();
    test::RecordingDisplay display;
    AcquisitionSession session{link, test, locale, display};
};

// A capture is measured as its own link sends records, with the board's scales, whatever link
// is in use; the link in use is what the next live block is measured on.
TEST_F(AcquisitionSessionTest, ACaptureReplaysOnItsOwnLinkAndTheLiveLinkStays) {
    for (const LinkKind file : {LinkKind::Serial, LinkKind::Hid}) {
        link.Kind = file;
        display.finished.clear();
        Replay(session, file);
        const std::vector<FinishedRepetition> reference = display.finished;
        ASSERT_EQ(reference.size(), 4u);  // every lift of the set
        for (const LinkKind live : {LinkKind::None, LinkKind::Serial, LinkKind::Hid}) {
            SCOPED_TRACE(testing::Message() << "file " << static_cast<int>(file) << ", live "
                                            << static_cast<int>(live));
            link.Kind = live;
            display.finished.clear();
            session.SetRecording(true);
            const ReplayOutcome outcome = Replay(session, file);
            EXPECT_EQ(outcome.danglingBytes, 0u);
            ASSERT_EQ(display.finished.size(), reference.size());
            for (std::size_t i = 0; i < reference.size(); ++i)
                EXPECT_EQ(display.finished[i].columns, reference[i].columns) << i;
            EXPECT_GT(session.SampleCount(), 0);
            session.EndReplay();
            EXPECT_FALSE(session.LivePlot());

            SampleBlock block;
            block.LastIndex = 0;
            block.Positions[0] = 0;
            block.Periods[0] = 10;
            session.Begin();
            session.SetRecording(true);
            session.TakeBlock(block, 0, false);
            EXPECT_FLOAT_EQ(session.Samples()[0].Speed, static_cast<float>(SpeedOf(10, link)));
            EXPECT_EQ(session.Samples()[0].Speed == 0, live == LinkKind::None);
        }
    }
}

// What a start, a stop, a reset and the recording switch do to what the session holds.
TEST_F(AcquisitionSessionTest, BeginStopResetAndRecordingKeepTheirPromises) {
    link.Kind = LinkKind::Serial;
    session.SetRecording(true);
    Replay(session, LinkKind::Serial);
    const std::int32_t samples = session.SampleCount();
    ASSERT_GT(samples, 0);
    ASSERT_GE(session.State().RepIndex, 4);

    session.Stop();  // a stop keeps everything received
    EXPECT_FALSE(session.Acquiring());
    EXPECT_EQ(session.SampleCount(), samples);

    session.SetRecording(false);  // off keeps the recording to be saved
    EXPECT_EQ(session.SampleCount(), samples);
    session.SetRecording(true);  // on starts a new one
    EXPECT_EQ(session.SampleCount(), 0);

    session.SetNote(2, "kept until the next start");
    session.Begin();
    EXPECT_TRUE(session.Acquiring());
    EXPECT_TRUE(session.LivePlot());
    EXPECT_EQ(session.State().RepIndex, 0);
    EXPECT_EQ(session.State().ElapsedTime, 0);
    EXPECT_EQ(session.State().PhaseState[0], 1);
    EXPECT_EQ(session.State().PhaseState[1], 0);
    EXPECT_EQ(session.Repetitions()[0].Note, "");
    EXPECT_FLOAT_EQ(session.State().UpStartPos, 1024.0f);
}

// A samples file starts just after the first counted top: its first row opens repetition 1,
// and the rows are the samples, whatever the recording switch.
TEST_F(AcquisitionSessionTest, ASamplesFileReplaysIntoTheSameRepetitionsAsItsCapture) {
    link.Kind = LinkKind::Serial;
    session.SetRecording(true);
    Replay(session, LinkKind::Serial);
    const std::vector<FinishedRepetition> live = display.finished;
    std::vector<SampleRecord> rows;
    session.Samples().for_each([&](const SampleRecord& s) { rows.push_back(s); });

    display.finished.clear();
    session.SetRecording(false);
    session.BeginSamplesReplay();
    for (const SampleRecord& row : rows)
        session.ReplaySample(row);
    session.EndReplay();
    EXPECT_EQ(session.SampleCount(), static_cast<std::int32_t>(rows.size()));
    ASSERT_EQ(display.finished.size(), live.size());
    for (std::size_t i = 0; i < live.size(); ++i)
        EXPECT_EQ(display.finished[i].columns, live[i].columns) << i;
}

// The rows as last shown, by number: a lift that went on after a stall replaces its row.
std::map<std::int32_t, ValueRow> ShownRows(const std::vector<FinishedRepetition>& finished) {
    std::map<std::int32_t, ValueRow> rows;
    for (const FinishedRepetition& f : finished)
        rows[f.number] = f.columns;
    return rows;
}

// A recording switched on at any moment of a set begins where the repetition then in progress
// opened: replayed, its samples give that repetition's row and every later one as they were
// shown live, numbered as they were, with the rows before it left as they were listed. Lifts
// that stall are switched on at more moments, some of them while a stall's row is shown.
TEST_F(AcquisitionSessionTest, ARecordingSwitchedOnDuringASetReplaysItsRowsAsShownLive) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> (*capture)(LinkKind);
        std::size_t moments;
        bool rowsShownAgain;  // each stall's row, replaced when the lift goes on
    } sets[] = {{"squats", FourSquats, 40, false},
                {"stalled squats", FourStalledSquats, 120, true}};
    for (const auto& set : sets)
        for (const LinkKind kind : {LinkKind::Serial, LinkKind::Hid}) {
            link.Kind = kind;
            const auto bytes = set.capture(kind);
            const std::size_t blockBytes = kind == LinkKind::Serial ? 12 : 64;
            const std::size_t blocks = bytes.size() / blockBytes;
            std::set<std::int32_t> firsts;
            for (std::size_t at = 1; at < blocks; at += blocks / set.moments) {
                SCOPED_TRACE(testing::Message()
                             << set.name << ", " << (kind == LinkKind::Serial ? "serial" : "usb")
                             << ", recording from block " << at);
                display.finished.clear();
                session.SetRecording(false);
                session.Begin();
                std::size_t block = 0;
                std::istringstream in(std::string(bytes.begin(), bytes.end()));
                session.ReplayCapture(in, kind, {}, [&](const SampleBlock&) {
                    if (block++ == at)
                        session.SetRecording(true);
                });
                session.Stop();
                const auto live = ShownRows(display.finished);
                ASSERT_EQ(live.size(), 4u);
                EXPECT_EQ(display.finished.size() > live.size(), set.rowsShownAgain);
                const std::int32_t first = session.State().FirstRecordedRepetition;
                ASSERT_GE(first, 1);
                ASSERT_LE(first, 4);
                firsts.insert(first);
                std::vector<SampleRecord> rows;
                session.Samples().for_each([&](const SampleRecord& s) { rows.push_back(s); });
                const std::vector<RepetitionRecord> earlier(session.Repetitions().begin() + 1,
                                                            session.Repetitions().begin() + first);

                display.finished.clear();
                session.BeginSamplesReplay(first, earlier);
                for (const SampleRecord& row : rows)
                    session.ReplaySample(row);
                session.EndReplay();
                const auto replayed = ShownRows(display.finished);
                ASSERT_FALSE(replayed.empty());
                EXPECT_EQ(replayed.begin()->first, first);
                for (const auto& [number, columns] : live) {
                    if (number >= first) {
                        ASSERT_TRUE(replayed.contains(number)) << number;
                        EXPECT_EQ(replayed.at(number), columns) << number;
                    } else {
                        EXPECT_EQ(ValueRowOf(number, session.Repetitions()[number], locale),
                                  columns)
                            << number;
                    }
                }
                EXPECT_EQ(replayed.size(), live.size() - static_cast<std::size_t>(first - 1));
                EXPECT_EQ(session.State().FirstRecordedRepetition, first);
            }
            EXPECT_EQ(firsts, (std::set<std::int32_t>{1, 2, 3, 4}));
        }
}

TEST_F(AcquisitionSessionTest, LoadedRepetitionsAndNotesStayWithinTheList) {
    std::vector<RepetitionRecord> loaded(4);
    loaded[1].ConcAvgSpeed = 480;
    session.LoadRepetitions(loaded);
    EXPECT_EQ(session.State().RepIndex, 3);
    EXPECT_EQ(session.Repetitions()[1].ConcAvgSpeed, 480);

    session.SetNote(2, "slow");
    session.SetNote(4, "past the end");
    session.SetNote(-1, "before the start");
    EXPECT_EQ(session.Repetitions()[2].Note, "slow");
    EXPECT_EQ(session.Repetitions().size(), 4u);

    session.LoadRepetitions({});  // still a movement before and one in progress
    EXPECT_EQ(session.Repetitions().size(), 2u);
    EXPECT_EQ(session.State().RepIndex, 1);
}

}  // namespace
}  // namespace tavrix

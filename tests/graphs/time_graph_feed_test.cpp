// What the time graph draws, decided by its feed from what the session does: the window's
// drawing stands in as a log of the canvas's calls.

#include "graphs/time_graph_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrix {
namespace {

class LoggingCanvas final : public TimeGraphCanvas {
  public:
    std::vector<std::string> log;

    void DrawSamples(const SampleStore& store, bool fromOrigin) override {
        log.push_back("samples " + std::to_string(store.size()) + (fromOrigin ? " from 0" : ""));
    }
    void ShowSamplesUpTo(std::size_t n) override { log.push_back("up to " + std::to_string(n)); }
    void RestartSamples() override { log.push_back("restart"); }
    void DrawOwnPoints(bool keepShown) override {
        log.push_back(keepShown ? "own points, keeping" : "own points");
    }
    void AppendPoints(std::span<const ChartPoint> points) override {
        log.push_back("points " + std::to_string(points.size()));
    }
};

class TimeGraphFeedTest : public ::testing::Test {
  protected:
    TimeGraphFeedTest() { session.SetSamplesListener(&feed); }

    // Samples recorded as a reopened file brings them.
    void RecordSamples(int count) {
        for (int i = 0; i < count; ++i) {
            SampleRecord sample;
            sample.Time = 0.01f * static_cast<float>(i);
            sample.Position = static_cast<float>(i);
            session.ReplaySample(sample);
        }
    }

    LinkState link;
    TestParameters test;
    TextLocale locale;
    AcquisitionSession session{link, test, locale};
    LoggingCanvas canvas;
    TimeGraphFeed feed{session, canvas};
    const std::vector<ChartPoint> block = std::vector<ChartPoint>(3);
};

TEST_F(TimeGraphFeedTest, UnrecordedBlocksArePointsOfTheGraphsOwn) {
    feed.GraphReset();
    feed.Chart(block);
    feed.Chart(block);
    EXPECT_EQ(canvas.log, (std::vector<std::string>{"points 3", "points 3"}));
    EXPECT_FALSE(feed.DrawingSamples());
}

TEST_F(TimeGraphFeedTest, ARecordingFollowedFromTheResetIsDrawnFromItsSamples) {
    session.SetRecording(true);
    session.BeginSamplesReplay();
    feed.GraphReset();  // the samples are empty: the graph may follow them
    feed.Chart(block);  // nothing recorded yet
    RecordSamples(5);
    feed.Chart(block);
    RecordSamples(2);
    feed.Chart(block);
    EXPECT_EQ(canvas.log,
              (std::vector<std::string>{"points 3", "samples 5 from 0", "up to 5", "up to 7"}));
    EXPECT_TRUE(feed.DrawingSamples());

    // The first movement clears the graph and the samples together: drawn from there on.
    feed.GraphCleared();
    EXPECT_EQ(canvas.log.back(), "restart");
}

TEST_F(TimeGraphFeedTest, SamplesAboutToChangeLeaveTheGraphWithACopyOfWhatItShows) {
    session.SetRecording(true);
    session.BeginSamplesReplay();
    feed.GraphReset();
    RecordSamples(4);
    feed.Chart(block);
    canvas.log.clear();

    // A new recording: the session tells the feed before the samples go.
    session.SetRecording(true);
    EXPECT_EQ(canvas.log, (std::vector<std::string>{"own points, keeping"}));
    EXPECT_FALSE(feed.DrawingSamples());
    // The graph now holds what the new samples lack: it goes on with points of its own
    // until a reset or a clear.
    RecordSamples(3);
    feed.Chart(block);
    EXPECT_EQ(canvas.log.back(), "points 3");
    // The next set, from its reset, is drawn from its samples again.
    session.BeginSamplesReplay();
    feed.GraphReset();
    RecordSamples(2);
    canvas.log.clear();
    feed.Chart(block);
    EXPECT_EQ(canvas.log, (std::vector<std::string>{"samples 2 from 0", "up to 2"}));

    // A recording switched off with nothing under way changes nothing of the graph's.
    canvas.log.clear();
    session.SetRecording(false);
    EXPECT_EQ(canvas.log, (std::vector<std::string>{}));
}

TEST_F(TimeGraphFeedTest, AReopenedSamplesFileIsDrawnAsItComesIn) {
    feed.GraphReset();
    session.BeginSamplesReplay();
    feed.DrawFromSamples();
    RecordSamples(6);
    feed.SamplesAdded(session.Samples().size());
    EXPECT_EQ(canvas.log, (std::vector<std::string>{"samples 0 from 0", "up to 6"}));
    // The next reset hands the graph back to points of its own.
    feed.GraphReset();
    EXPECT_EQ(canvas.log.back(), "own points");
}

}  // namespace
}  // namespace tavrix

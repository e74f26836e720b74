// The time graph drawn straight from the recorded samples: the points over a sample store, and
// the graph window attached to a store filled by a streamed session.

#include "graphs/sample_points.h"

#include <algorithm>
#include <random>
#include <sstream>

#include "graph_window_fixture.h"
#include "graphs/graph_designs.h"
#include "graphs/kit/envelope_plottable.h"
#include "graphs/kit/minmax_envelope.h"

namespace tavrix::test {
namespace {

using kit::MinMaxEnvelope;

TEST(SamplePoints, AnEnvelopeOverTheStoreMatchesTheSamplesOneByOne) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> value(-900, 900);
    std::uniform_int_distribution<int> period(1, 3);
    SampleStore store;
    SamplePoints position(store, &SampleRecord::Position);
    SamplePoints speed(store, &SampleRecord::Speed);
    MinMaxEnvelope positionPlot(position);
    MinMaxEnvelope speedPlot(speed);

    double time = 0;
    for (const std::size_t n : {1u, 9u, 4096u, 200'000u}) {
        while (store.size() < n) {
            time += period(rng) * 0.000125;
            store.push_back({value(rng), 0.000125f, static_cast<float>(time), value(rng)});
        }
        // A sample not announced yet is not shown.
        positionPlot.update();
        EXPECT_LT(positionPlot.size(), n);
        position.ShowUpTo(n);
        speed.ShowUpTo(n);
        positionPlot.update();
        speedPlot.update();
        SCOPED_TRACE(testing::Message() << n << " samples");
        ASSERT_EQ(positionPlot.size(), n);
        ASSERT_EQ(speedPlot.size(), n);

        std::uniform_int_distribution<std::size_t> index(0, n - 1);
        for (int trial = 0; trial < 40; ++trial) {
            std::size_t a = index(rng);
            std::size_t b = index(rng);
            if (a > b)
                std::swap(a, b);
            float lo = store[a].Speed;
            float hi = lo;
            for (std::size_t i = a; i <= b; ++i) {
                lo = std::min(lo, store[i].Speed);
                hi = std::max(hi, store[i].Speed);
            }
            const auto e = speedPlot.extremes(a, b + 1);
            ASSERT_EQ(e.min, lo) << a << ".." << b;
            ASSERT_EQ(e.max, hi) << a << ".." << b;
            ASSERT_EQ(positionPlot.x(a), store[a].Time);
            ASSERT_EQ(positionPlot.y(b), store[b].Position);
            // The nearest sample to a sample's own time is the first with that time.
            const std::size_t near = positionPlot.nearestIndex(store[b].Time);
            EXPECT_EQ(store[near].Time, store[b].Time);
            EXPECT_TRUE(near == 0 || store[near - 1].Time < store[b].Time);
        }
        // Every pixel column of the whole recording holds the extremes of its samples.
        const double width = std::max(positionPlot.lastX(), 0.001) / 500;
        for (const auto& c : positionPlot.columns(width, 0, 500)) {
            float lo = store[c.first].Position;
            float hi = lo;
            for (std::size_t i = c.first; i < c.last; ++i) {
                lo = std::min(lo, store[i].Position);
                hi = std::max(hi, store[i].Position);
                ASSERT_EQ(MinMaxEnvelope::columnOf(store[i].Time, width), c.index);
            }
            ASSERT_EQ(c.extremes.min, lo);
            ASSERT_EQ(c.extremes.max, hi);
        }
    }

    // The store cleared and filled again, announced with fewer samples than before: the plot
    // starts over and shows only the new ones.
    store.clear();
    for (int i = 0; i < 3; ++i)
        store.push_back({100.0f + i, 0.1f, 0.1f * static_cast<float>(i + 1), 0});
    position.ShowUpTo(store.size());
    positionPlot.update();
    ASSERT_EQ(positionPlot.size(), 3u);
    EXPECT_EQ(positionPlot.overall().min, 100);
    EXPECT_EQ(positionPlot.overall().max, 102);

    // A restart hides everything until the next announcement.
    position.Restart();
    positionPlot.update();
    EXPECT_TRUE(positionPlot.empty());
}

// After a reset the samples follow the point at 0 the reset left; a clear takes that away too.
TEST(SamplePoints, PointsFromAResetBeginAtTheOrigin) {
    SampleStore store;
    SamplePoints points(store, &SampleRecord::Speed, true);
    EXPECT_EQ(points.size(), 1u);
    for (int i = 1; i <= 3; ++i)
        store.push_back({0, 0.1f, 0.1f * static_cast<float>(i), 10.0f * static_cast<float>(i)});
    points.ShowUpTo(2);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points.x(0), 0);
    EXPECT_EQ(points.y(0), 0);
    EXPECT_EQ(points.x(2), store[1].Time);
    EXPECT_EQ(points.y(2), store[1].Speed);

    const auto before = points.generation();
    points.Restart();
    store.clear();
    store.push_back({0, 0.1f, 0.1f, 5});
    points.ShowUpTo(1);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points.x(0), store[0].Time);
    EXPECT_EQ(points.y(0), 5);
    EXPECT_NE(points.generation(), before);
}

class SamplesGraphWindow : public GraphWindowFixture {
  protected:
    // Plays `reps` squats through the session (recording on), the time graph reading the
    // recorded samples and told of them after every block.
    void StreamIntoStore(int reps) {
        sim::SquatSet set;
        set.reps = reps;
        set.depthMm = 500;
        set.noiseMm = 0.5;
        const auto bytes = sim::SerialCapture(sim::MotionProfile::Squats(set), 1);
        UseBoardScales(link, ScalesForBoardType(1));
        link.Kind = LinkKind::Serial;

        session.Begin();
        session.ShowOn(*w);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        session.ReplayCapture(in, LinkKind::Serial, [this](std::span<const ChartPoint> points) {
            w->ChartBlock(points);  // ignored: the graph reads the store
            w->SamplesAdded(session.Samples().size());
        });
        QApplication::processEvents();
    }
};

TEST_F(SamplesGraphWindow, TheTimeGraphShowsTheRecordedSamplesAndReadsThemAtItsCursors) {
    w->SwitchTimeGraph(true);
    session.SetRecording(true);
    w->AcquisitionDataReset();
    ASSERT_TRUE(w->ChartFromSamples(session.Samples()));
    StreamIntoStore(4);

    kit::Graph& time = *w->Grafico()[0];
    const SampleStore& store = session.Samples();
    ASSERT_GT(store.size(), 300u);
    for (const int plot : {kTimePositionPlot, kTimeSpeedPlot}) {
        const MinMaxEnvelope& data = time.plotData(plot);
        ASSERT_EQ(data.size(), store.size()) << "plot " << plot;
        float lo = 0;
        float hi = 0;
        for (std::size_t i = 0; i < store.size(); ++i) {
            const float y = plot == kTimePositionPlot ? store[i].Position : store[i].Speed;
            lo = i ? std::min(lo, y) : y;
            hi = i ? std::max(hi, y) : y;
            ASSERT_EQ(data.x(i), store[i].Time);
            ASSERT_EQ(data.y(i), y);
        }
        EXPECT_EQ(data.overall().min, lo);
        EXPECT_EQ(data.overall().max, hi);
    }
    // The cursors read the sample under them.
    const std::size_t k = store.size() / 3;
    time.setCursorX(1, store[k].Time);
    EXPECT_EQ(time.cursorY(1),
              store[time.plotData(kTimePositionPlot).nearestIndex(store[k].Time)].Position);
    // The time axis follows the recording from its first sample, and a frame draws it.
    time.repaintNow();
    EXPECT_EQ(time.axisMinimum(kTimeAxis), store[0].Time);
    const kit::EnvelopePlottable* drawn = time.plottable(kTimePositionPlot);
    EXPECT_GT(drawn->drawnBars() + drawn->drawnLinePoints(), 100);

    // Before the samples go (a new recording empties them, keeping only the repetition in
    // progress), the graph takes a copy of its own, as the points would have come: each
    // sample at its time (the first lift cleared the graph of the reset's point at 0).
    std::vector<SampleRecord> shown;
    store.for_each([&](const SampleRecord& sample) { shown.push_back(sample); });
    session.SetRecording(true);
    ASSERT_LT(store.size(), shown.size());
    for (const int plot : {kTimePositionPlot, kTimeSpeedPlot}) {
        const MinMaxEnvelope& data = time.plotData(plot);
        ASSERT_EQ(data.size(), shown.size()) << "plot " << plot;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            ASSERT_EQ(data.x(i), shown[i].Time) << i;
            ASSERT_EQ(data.y(i), plot == kTimePositionPlot ? shown[i].Position : shown[i].Speed);
        }
    }
}

// A reset goes back to points of the graph's own: the next acquisition charts into them.
TEST_F(SamplesGraphWindow, AResetLeavesTheSamplesForPointsOfItsOwn) {
    w->SwitchTimeGraph(true);
    session.SetRecording(true);
    ASSERT_TRUE(w->ChartFromSamples(session.Samples()));
    StreamIntoStore(2);
    kit::Graph& time = *w->Grafico()[0];
    ASSERT_EQ(time.plotData(kTimeSpeedPlot).size(), session.Samples().size());

    session.SetRecording(false);
    session.Begin();
    w->AcquisitionDataReset();
    ASSERT_EQ(time.plotData(kTimeSpeedPlot).size(), 1u);  // the reset's point at 0
    Stream(2);
    EXPECT_GT(time.plotData(kTimeSpeedPlot).size(), 100u);
    EXPECT_EQ(session.SampleCount(), 0);  // recording off: the graph's points are its own
}

// The time graph's plots as (x, y) pairs.
std::vector<std::pair<double, double>> PlotPoints(const kit::Graph& graph, int plot) {
    const MinMaxEnvelope& data = graph.plotData(plot);
    std::vector<std::pair<double, double>> points;
    for (std::size_t i = 0; i < data.size(); ++i)
        points.emplace_back(data.x(i), data.y(i));
    return points;
}

// Checks that `drawn` is the picture `charted` makes, to the float the samples keep their
// times in. Charted points start again at the first lift's clear with the rest of the block
// the lift ended in, the samples after the lift alone: those leftover points are skipped and
// the charted x taken from the last of them.
void ExpectSamePicture(std::vector<std::pair<double, double>> drawn,
                       const std::vector<std::pair<double, double>>& charted) {
    // The set's samples begin with the bar's last record at rest, at the time 0 of the sample
    // that moved: the chart, cleared at that sample, has no point of its own for it.
    if (drawn.size() >= 2 && drawn[0].first == 0 && drawn[1].first == 0)
        drawn.erase(drawn.begin());
    ASSERT_LE(drawn.size(), charted.size());
    const std::size_t leftover = charted.size() - drawn.size();
    ASSERT_LT(leftover, static_cast<std::size_t>(kMaxBlockRecords));
    const double shift = leftover ? charted[leftover - 1].first : 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_NEAR(drawn[i].first, charted[i + leftover].first - shift, 1e-4) << i;
        ASSERT_EQ(drawn[i].second, charted[i + leftover].second) << i;
    }
}

// Live, with recording on, the graph draws from the recorded samples once it holds nothing
// else; the picture is the one its own points make with recording off.
TEST_F(SamplesGraphWindow, ARecordingSetIsDrawnFromItsSamplesAsItsPointsWouldBe) {
    w->SwitchTimeGraph(true);
    kit::Graph& time = *w->Grafico()[0];
    session.SetRecording(false);
    Stream(4, 0.5);
    const auto position = PlotPoints(time, kTimePositionPlot);
    const auto speed = PlotPoints(time, kTimeSpeedPlot);
    ASSERT_GT(position.size(), 300u);

    session.SetRecording(true);
    Stream(4, 0.5);
    const SampleStore& store = session.Samples();
    for (const int plot : {kTimePositionPlot, kTimeSpeedPlot}) {
        SCOPED_TRACE(testing::Message() << "plot " << plot);
        const auto& charted = plot == kTimePositionPlot ? position : speed;
        const auto drawn = PlotPoints(time, plot);
        // The first lift restarted the samples and the graph: each point is a sample, x its
        // own recorded time.
        ASSERT_EQ(drawn.size(), store.size());
        for (std::size_t i = 0; i < drawn.size(); ++i)
            ASSERT_EQ(drawn[i].first, store[i].Time) << i;
        ExpectSamePicture(drawn, charted);
    }
}

// The recording switched on in the middle of a set begins anew, where the repetition in
// progress opened: the graph goes on with points of its own and loses none of those it showed.
TEST_F(SamplesGraphWindow, RecordingSwitchedOnDuringASetKeepsWhatTheGraphShows) {
    w->SwitchTimeGraph(true);
    kit::Graph& time = *w->Grafico()[0];
    session.SetRecording(false);
    Stream(3);
    const auto unrecorded = PlotPoints(time, kTimeSpeedPlot);

    // Recording from the start, then switched on again in the second repetition as the
    // program does it: the graph takes a copy, then the samples begin anew.
    session.SetRecording(true);
    sim::SquatSet set;
    set.reps = 3;
    set.depthMm = 500;
    set.concentricSpeed = 500;
    set.eccentricSpeed = 400;
    const auto bytes = sim::SerialCapture(sim::MotionProfile::Squats(set), 1);
    session.Begin();
    w->AcquisitionDataReset();
    session.ShowOn(*w);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    bool switched = false;
    session.ReplayCapture(in, LinkKind::Serial, [&](std::span<const ChartPoint> points) {
        w->ChartBlock(points);
        if (!switched && state.RepIndex == 2) {
            switched = true;
            session.SetRecording(true);
        }
    });
    ASSERT_TRUE(switched);
    const auto drawn = PlotPoints(time, kTimeSpeedPlot);
    ExpectSamePicture(drawn, unrecorded);
    // The samples began anew, where the repetition that could still change opened: switched
    // on at the first lift's top, which could still go on, that is the set's first movement.
    EXPECT_EQ(state.FirstRecordedRepetition, 1);
    EXPECT_EQ(session.Samples()[0].Time, 0.0f);
}

}  // namespace
}  // namespace tavrix::test

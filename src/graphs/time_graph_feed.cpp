#include "graphs/time_graph_feed.h"

namespace tavrix {

void TimeGraphFeed::GraphCleared() {
    if (drawingSamples_)
        canvas_.RestartSamples();
    mayFollowSamples_ = session_.Samples().empty();
    originShown_ = false;
}

void TimeGraphFeed::GraphReset() {
    // Whatever comes next (a start, another file) brings points of its own, or the samples it
    // records.
    if (drawingSamples_) {
        canvas_.DrawOwnPoints(false);
        drawingSamples_ = false;
    }
    mayFollowSamples_ = session_.Samples().empty();
    originShown_ = true;
}

void TimeGraphFeed::Chart(std::span<const ChartPoint> points) {
    // A recording keeps every sample already: drawn from there, the time axis is the samples'
    // own even where charting paused.
    const SampleStore& samples = session_.Samples();
    if (!drawingSamples_ && mayFollowSamples_ && session_.Recording() && !samples.empty())
        Follow(originShown_);
    if (drawingSamples_) {
        canvas_.ShowSamplesUpTo(samples.size());
        return;
    }
    canvas_.AppendPoints(points);
}

void TimeGraphFeed::DrawFromSamples() {
    Follow(true);  // the opener has just reset the graph
}

void TimeGraphFeed::SamplesAdded(std::size_t count) {
    if (drawingSamples_)
        canvas_.ShowSamplesUpTo(count);
}

void TimeGraphFeed::SamplesLeaving() {
    mayFollowSamples_ = false;
    if (!drawingSamples_)
        return;
    canvas_.DrawOwnPoints(true);
    drawingSamples_ = false;
}

void TimeGraphFeed::Follow(bool fromOrigin) {
    canvas_.DrawSamples(session_.Samples(), fromOrigin);
    drawingSamples_ = true;
}

}  // namespace tavrix

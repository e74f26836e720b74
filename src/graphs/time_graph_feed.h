#pragma once

// What the time graph draws, decided apart from the window that draws it. The graph draws
// points of its own, appended as the blocks are charted, or, while the session records and
// the graph shows nothing the recorded samples lack, the samples themselves: an hour of them
// then costs the graph only their envelopes. The feed follows the session (a reset, a clear,
// the samples about to be emptied or to stop growing, the blocks charted) and tells the window
// what to draw through TimeGraphCanvas. Plain C++.

#include <cstddef>
#include <span>

#include "engine/acquisition_session.h"
#include "engine/block_processor.h"
#include "engine/sample_store.h"

namespace tavrix {

// The drawing side of the time graph: the graph window implements it.
class TimeGraphCanvas {
  public:
    virtual ~TimeGraphCanvas() = default;
    // Position and speed drawn straight from `store` from now on (x = the sample's Time), with
    // its first `store.size()` samples shown; with fromOrigin after the point a reset leaves
    // at 0. The store outlives the drawing.
    virtual void DrawSamples(const SampleStore& store, bool fromOrigin) = 0;
    // The store drawn holds n samples now; fewer than before: it was emptied and filled again.
    virtual void ShowSamplesUpTo(std::size_t n) = 0;
    // The store drawn was emptied along with the graph's plots: none shown until told again.
    virtual void RestartSamples() = 0;
    // Back to points of the graph's own; with keepShown the samples shown so far are copied
    // into them first, each at its time.
    virtual void DrawOwnPoints(bool keepShown) = 0;
    // Points appended to the graph's own.
    virtual void AppendPoints(std::span<const ChartPoint> points) = 0;
};

class TimeGraphFeed : public RecordedSamplesListener {
  public:
    // Both must outlive the feed.
    TimeGraphFeed(const AcquisitionSession& session, TimeGraphCanvas& canvas)
        : session_(session), canvas_(canvas) {}

    // The analysis cleared the time graph where the set's first movement restarted the clock,
    // and the recorded samples with it.
    void GraphCleared();
    // The displays' reset: the graph holds the point at 0 alone.
    void GraphReset();
    // A block's points. From the samples once the graph may follow them and the session
    // records some; the points only tell that more have come then.
    void Chart(std::span<const ChartPoint> points);
    // A samples file being reopened: the graph draws the session's samples as they come.
    void DrawFromSamples();
    // The session's samples number `count` now (a samples file being reopened).
    void SamplesAdded(std::size_t count);

    // The samples are about to be emptied (a new recording) or to stop growing (the recording
    // switched off during a set): the graph keeps a copy of what it shows, and draws points of
    // its own for the rest of the set.
    void SamplesLeaving() override;

    bool DrawingSamples() const { return drawingSamples_; }

  private:
    void Follow(bool fromOrigin);

    const AcquisitionSession& session_;
    TimeGraphCanvas& canvas_;
    bool drawingSamples_ = false;
    // The graph holds nothing the session's samples lack (it was reset or cleared with them
    // and the recording has not been switched since), so it may draw from them.
    bool mayFollowSamples_ = false;
    bool originShown_ = false;  // the reset's point at 0 leads the graph (no clear since)
};

}  // namespace tavrix

#pragma once

// Replays a raw capture of the board's stream through block processing, in the blocks the
// link delivers: two 6-byte records a block over serial (the bytes after "$F", back to back),
// one 64-byte input report (what follows the report ID) a block over HID.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <span>

#include "engine/block_processor.h"

namespace tavrix {

struct ReplayOutcome {
    std::uint64_t records = 0;      // records analysed
    std::size_t danglingBytes = 0;  // bytes of a truncated last record or report, not analysed
    bool readError = false;         // the stream failed before its end
};

using ChartCallback = std::function<void(std::span<const ChartPoint>)>;
using BlockCallback = std::function<void(const SampleBlock&)>;

// Feeds the whole capture to `processor`. `onChart` receives the points a visible time
// graph would draw; without it nothing is charted. `onBlock` sees each decoded block first.
ReplayOutcome ReplayCapture(std::istream& in, LinkKind kind, const LinkState& link,
                            BlockProcessor& processor, const ChartCallback& onChart = {},
                            const BlockCallback& onBlock = {});

}  // namespace tavrix

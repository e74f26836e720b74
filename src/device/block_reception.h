#pragma once

// The one path from a decoded block into the acquisition session, for both links: the newest
// position is shown, the block goes to the session with the backlog still waiting behind it,
// and the points the session charts go to the time graph.

#include <cstddef>

#include "engine/acquisition_session.h"
#include "engine/decoders.h"
#include "engine/text_format.h"
#include "interfaces/live_views.h"

namespace tavrix {

class BlockReception {
  public:
    BlockReception(AcquisitionSession& session, LiveShiftLabel& shiftLabel, LiveTimeGraph& graph,
                   const TextLocale& locale)
        : session_(session), shiftLabel_(shiftLabel), graph_(graph), locale_(locale) {}

    // Takes one block whose last index is valid. backlogBytes waits on the link after it.
    void Take(const SampleBlock& block, std::size_t backlogBytes);

  private:
    AcquisitionSession& session_;
    LiveShiftLabel& shiftLabel_;
    LiveTimeGraph& graph_;
    const TextLocale& locale_;
};

}  // namespace tavrix

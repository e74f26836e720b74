/*
 * Puts an acquisition's samples and repetition state back to their start, and begins a new
 * acquisition from that reset.
 */
#include "engine/model.h"

namespace tavrix {

void AcquisitionState::ResetAcquisitionData() {
    Samples.clear();
    FirstRecordedRepetition = 1;
    UpStartPos = 1024.0f;
    RepStartPos = 0;
    RepIndex = 0;
    RepStartTime = 0;
    UpStartTime = 0;
    // Repetitions may have been emptied; element 0 must exist before it is cleared.
    if (Repetitions.empty())
        Repetitions.resize(1);
    Repetitions[0] = RepetitionRecord{};
}

void AcquisitionState::BeginAcquisition() {
    ResetAcquisitionData();
    Acquiring = true;
    LivePlot = true;
    ElapsedTime = 0;
    PhaseState[0] = 1;
    PhaseState[1] = 0;
}

}  // namespace tavrix

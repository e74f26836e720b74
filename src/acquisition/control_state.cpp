/*
 * Builds the text the user reads when EffectOf refuses an action. WhatIsAsked turns the action
 * into a short phrase, and RefusalMessage sets that phrase into a sentence picked by the state
 * that refused it. For example, Open refused while Acquiring reads "Stop the acquisition before
 * opening a recording."
 */
#include "acquisition/control_state.h"

namespace tavrix {

namespace {

// Each phrase is written to follow "before", so it must read as a gerund phrase.
QString WhatIsAsked(UserAction action) {
    switch (action) {
        case UserAction::Start:
            return QStringLiteral("starting an acquisition");
        case UserAction::Stop:
            return QStringLiteral("stopping");
        case UserAction::Zero:
            return QStringLiteral("zeroing the position");
        case UserAction::Reset:
            return QStringLiteral("resetting the data");
        case UserAction::Recording:
            return QStringLiteral("switching DATA STORAGE");
        case UserAction::Open:
            return QStringLiteral("opening a recording");
        case UserAction::Save:
            return QStringLiteral("saving");
        case UserAction::SetupOk:
            return QStringLiteral("changing the set-up");
        case UserAction::PortSettings:
            return QStringLiteral("changing the port or its settings");
        case UserAction::BoardSearch:
            return QStringLiteral("searching for the board");
        case UserAction::BoardTest:
            return QStringLiteral("testing the board");
        case UserAction::Exit:
            return QStringLiteral("closing");
    }
    // Every enumerator has its case, so this is reached only for a value outside them.
    return {};
}

}  // namespace

// Starting and Acquiring share one sentence, as do Stopping and Saving, since the user's way out
// is the same for each pair.
QString RefusalMessage(UserAction action, ControlState state) {
    const QString what = WhatIsAsked(action);
    switch (state) {
        case ControlState::Starting:
        case ControlState::Acquiring:
            return QStringLiteral("Stop the acquisition before %1.").arg(what);
        case ControlState::Stopping:
        case ControlState::Saving:
            return QStringLiteral(
                       "The set that has just stopped is being saved: wait a moment "
                       "before %1.")
                .arg(what);
        case ControlState::Connecting:
            return QStringLiteral(
                       "The DAQ Board is being looked for: wait until the search is "
                       "over before %1.")
                .arg(what);
        case ControlState::Replaying:
            return QStringLiteral("A recording is being opened: wait until it is shown before %1.")
                .arg(what);
        // EffectOf refuses no action in Idle, so this case gives the empty string.
        case ControlState::Idle:
            break;
    }
    return {};
}

}  // namespace tavrix

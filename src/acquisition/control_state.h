#pragma once

// The states of acquisition control and what each user action does in each of them. One
// table, read by acquisition control and shown in docs/architecture.md: an action is done at
// once, queued until the state allows it, refused with a message, or ignored because there
// is nothing to do (a start pressed while a start is under way).

#include <QString>

namespace tavrix {

enum class ControlState {
    Idle,        // the board is quiet, nothing is under way
    Connecting,  // the board is being looked for, tested or its line changed
    Starting,    // the start's exchanges with the board are under way
    Acquiring,   // the board streams, the session measures
    Stopping,    // the stop's (and a zero's) exchanges with the board are under way
    Saving,      // the stopped set's files are being written
    Replaying,   // a recording is being opened into the displays
};

enum class UserAction {
    Start,  // START pressed on
    Stop,   // START pressed off
    Zero,
    Reset,         // DATA RESET
    Recording,     // DATA STORAGE on or off
    Open,          // File > Open...
    Save,          // File > Save file As..., Save full file As...
    SetupOk,       // the set-up dialog's OK
    PortSettings,  // the port dialog's OK with another port or other settings
    BoardSearch,   // "Auto set"
    BoardTest,     // "TEST DAQ Board"
    Exit,          // File > Exit and the close box
};

enum class Effect { Done, Queued, Refused, Ignored };

// The table below is laid out one state to a line, as the architecture page's table reads.
// clang-format off
constexpr Effect EffectOf(UserAction action, ControlState state) {
    using S = ControlState;
    using A = UserAction;
    switch (action) {
        case A::Start:
            switch (state) {
                case S::Idle: return Effect::Done;
                case S::Connecting:
                case S::Stopping:
                case S::Saving: return Effect::Queued;
                case S::Starting:
                case S::Acquiring: return Effect::Ignored;
                case S::Replaying: return Effect::Refused;
            }
            break;
        case A::Stop:
            switch (state) {
                case S::Acquiring: return Effect::Done;
                case S::Starting: return Effect::Queued;
                default: return Effect::Ignored;
            }
        case A::Zero:
            switch (state) {
                case S::Idle:
                case S::Acquiring: return Effect::Done;
                case S::Replaying: return Effect::Refused;
                default: return Effect::Queued;
            }
        // The stopped set's files are written from a copy taken at the stop, so a reset or a
        // set-up confirmed during the stop's exchange or the save cannot reach them.
        case A::Reset:
            switch (state) {
                case S::Idle:
                case S::Connecting:
                case S::Acquiring:
                case S::Stopping:
                case S::Saving: return Effect::Done;
                case S::Replaying: return Effect::Refused;
                default: return Effect::Queued;
            }
        case A::Recording:
            switch (state) {
                case S::Stopping:
                case S::Saving: return Effect::Queued;
                case S::Replaying: return Effect::Refused;
                default: return Effect::Done;
            }
        case A::Open:
            switch (state) {
                case S::Idle: return Effect::Done;
                case S::Replaying: return Effect::Ignored;
                default: return Effect::Refused;
            }
        case A::Save:
            switch (state) {
                case S::Idle:
                case S::Connecting: return Effect::Done;
                default: return Effect::Refused;
            }
        case A::SetupOk:
            switch (state) {
                case S::Idle:
                case S::Connecting:
                case S::Stopping:
                case S::Saving: return Effect::Done;
                default: return Effect::Refused;
            }
        case A::PortSettings:
        case A::BoardSearch:
        case A::BoardTest:
            return state == S::Idle ? Effect::Done : Effect::Refused;
        case A::Exit:
            switch (state) {
                case S::Idle:
                case S::Connecting:
                case S::Acquiring: return Effect::Done;
                default: return Effect::Queued;
            }
    }
    return Effect::Refused;
}
// clang-format on

// What the user is told when the action is refused in the state.
QString RefusalMessage(UserAction action, ControlState state);

}  // namespace tavrix

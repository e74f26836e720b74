#pragma once

// Waiting on the whole program: its start-up and what a press sets going with the board run
// on the event loop, and these run events until they are through.

#include <QObject>

#include "shell/application.h"
#include "support/widget_lookup.h"

namespace tavrix::test {

// Control is back at rest, acquiring or idle: a start, a stop and its files, a zero are through.
inline bool SettleControl(Application& app, int timeoutMs = 20000) {
    return ProcessEventsUntil(
        [&] {
            const ControlState state = app.Control().State();
            return state == ControlState::Idle || state == ControlState::Acquiring;
        },
        timeoutMs);
}

// Runs the start-up to its end: the board looked for, asked, the main window shown.
inline bool RunStartUp(Application& app, int timeoutMs = 30000) {
    bool started = false;
    const QMetaObject::Connection seen =
        QObject::connect(&app, &Application::started, &app, [&started] { started = true; });
    const bool done = ProcessEventsUntil([&] { return started; }, timeoutMs);
    QObject::disconnect(seen);
    return done && SettleControl(app);
}

}  // namespace tavrix::test

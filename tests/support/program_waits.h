#pragma once

// Waiting on the whole program: its start-up and what a press sets going with the board run
// on the event loop, and these run events until they are through.

#include <QObject>

#include "application/application.h"
#include "files/measurement_files.h"
#include "files/recording_opener.h"
#include "support/widget_lookup.h"

namespace tavrix::test {

// Control is back at rest, acquiring or idle, and the work it set going on the side is done: a
// start, a stop, a zero are through, the stopped sets' files written (their failures shown) and
// a file being opened is in.
inline bool SettleControl(Application& app, int timeoutMs = 20000) {
    return ProcessEventsUntil(
        [&] {
            const ControlState state = app.Control().State();
            return (state == ControlState::Idle || state == ControlState::Acquiring) &&
                   !app.Files().Busy() && !app.Opener().Busy();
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

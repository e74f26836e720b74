/*
 * Starts the simulated board program named at build time with the given arguments, waits for it to
 * start and then for its first output line or its exit, and keeps that trimmed line as the port
 * path. Hold stops or continues the running process by signal. Kill, also run by the destructor,
 * kills it and waits for it to end.
 */
#include "support/board_sim_process.h"

#include <signal.h>

#include "support/wait.h"

#include <signal.h>

namespace tavrix::test {

bool BoardSimProcess::Available() {
#ifdef TAVRIX_BOARD_SIM
    return true;
#else
    return false;
#endif
}

BoardSimProcess::BoardSimProcess(const QStringList& arguments) {
#ifdef TAVRIX_BOARD_SIM
    process_.setProgram(QStringLiteral(TAVRIX_BOARD_SIM));
    process_.setArguments(arguments);
    process_.start();
    if (!process_.waitForStarted(kDeviceTimeoutMs))
        return;
    // If the board exits without printing a line, the wait ends early and the path stays empty.
    WaitUntil([&] { return process_.canReadLine() || process_.state() != QProcess::Running; });
    if (process_.canReadLine())
        path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
#else
    (void)arguments;
#endif
}

BoardSimProcess::~BoardSimProcess() {
    Kill();
}

QString BoardSimProcess::Diagnostics() {
    return QString::fromLocal8Bit(process_.readAllStandardError());
}

void BoardSimProcess::Hold(bool held) {
    // A process that is not running gets no signal, since its id means nothing then.
    if (process_.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(process_.processId()), held ? SIGSTOP : SIGCONT);
}

void BoardSimProcess::Kill() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(kDeviceTimeoutMs);
}

}  // namespace tavrix::test

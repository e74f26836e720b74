/*
 * Starts the simulated board program as a child process when the build names one through
 * TAVRIX_BOARD_SIM, and reads the pseudo-terminal path from the first line it prints; without it
 * the object holds no process and an empty path. The other methods read its output and exit
 * status, or hold, end or kill it through the Qt process handle and POSIX signals, and the
 * destructor kills a board still running.
 */
#include "support/board_sim_process.h"

#include <signal.h>

#include <QDeadlineTimer>

#include "support/wait.h"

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
    // A process that does not start within kDeviceTimeoutMs leaves the path empty.
    if (!process_.waitForStarted(kDeviceTimeoutMs))
        return;
    // One deadline covers every wait for the first line, so partial reads cannot stretch it past
    // kDeviceTimeoutMs.
    QDeadlineTimer deadline(kDeviceTimeoutMs);
    while (!process_.canReadLine() && process_.state() == QProcess::Running &&
           !deadline.hasExpired())
        process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    // A board that ended or timed out before printing a whole line leaves the path empty.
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

QString BoardSimProcess::RestOfOutput() {
    return QString::fromLocal8Bit(process_.readAllStandardOutput());
}

std::optional<int> BoardSimProcess::WaitForExit(int timeoutMs) {
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(timeoutMs))
        return std::nullopt;
    if (process_.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return process_.exitCode();
}

void BoardSimProcess::Hold(bool held) {
    if (process_.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(process_.processId()), held ? SIGSTOP : SIGCONT);
}

void BoardSimProcess::Terminate() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    // Kill follows only when SIGTERM has not ended the board within the timeout.
    if (!process_.waitForFinished(kDeviceTimeoutMs))
        Kill();
}

void BoardSimProcess::Kill() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(kDeviceTimeoutMs);
}

}  // namespace tavrix::test

#pragma once

// The simulated board program, started by the tests and the benchmarks: its pseudo-terminal
// path is read from the first line it prints. Works with or without an event loop.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavrix::test {

class BoardSimProcess {
  public:
    // True when the simulated board was built with the tests.
    static bool Available();

    explicit BoardSimProcess(const QStringList& arguments);
    ~BoardSimProcess();
    BoardSimProcess(const BoardSimProcess&) = delete;
    BoardSimProcess& operator=(const BoardSimProcess&) = delete;

    // The pseudo-terminal's path; empty when the board did not come up.
    QString PortPath() const { return path_; }
    // What it printed on its error output so far, for failure messages.
    QString Diagnostics();
    // What it printed after the path, so far.
    QString RestOfOutput();
    bool Running() const { return process_.state() != QProcess::NotRunning; }
    // Its exit status once it has ended by itself (a crash counts as no status), nullopt
    // if it still runs after timeoutMs.
    std::optional<int> WaitForExit(int timeoutMs);
    // Ends the board at once, like a cable pulled.
    void Kill();
    // Asks the board to end (SIGTERM: it removes its link and ends by itself), and ends it at
    // once if it has not within 20 s.
    void Terminate();
    // Holds the board where it is (SIGSTOP: it answers nothing, streams nothing) or lets it go
    // on (SIGCONT): a board that answers late.
    void Hold(bool held);
    void Pause() { Hold(true); }
    void Resume() { Hold(false); }

  private:
    QProcess process_;
    QString path_;
};

}  // namespace tavrix::test

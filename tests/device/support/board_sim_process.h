#pragma once

// The simulated board, run as the program's peer: its pseudo-terminal path is read from the
// first line it prints.

#include <QProcess>
#include <QString>
#include <QStringList>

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
    // What it printed on its error output, for failure messages.
    QString Diagnostics();
    // Ends the board at once, like a cable pulled.
    void Kill();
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

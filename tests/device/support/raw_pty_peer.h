#pragma once

// The far end of a pseudo-terminal, written and read by the test itself: for replies the
// simulated board would never give (too short, too long, out of order).

#include <QByteArray>
#include <QSocketNotifier>
#include <QString>
#include <functional>
#include <memory>

namespace tavrix::test {

class RawPtyPeer {
  public:
    RawPtyPeer();
    ~RawPtyPeer();
    RawPtyPeer(const RawPtyPeer&) = delete;
    RawPtyPeer& operator=(const RawPtyPeer&) = delete;

    // The path the program opens.
    QString PortPath() const { return path_; }
    // Sends bytes to the program.
    void Write(const QByteArray& bytes);
    // Everything the program has sent so far and not yet taken; does not wait.
    QByteArray TakeReceived();
    // Answers whatever the program sends, as it arrives, with what the responder returns.
    void SetResponder(std::function<QByteArray(const QByteArray&)> responder);
    // The speed in baud the program's side of the line runs at; 0 when it is none of the
    // usual speeds.
    int LineBaud() const;
    // Hangs up: the program's side of the terminal goes away.
    void Close();

  private:
    int master_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QString path_;
};

}  // namespace tavrix::test

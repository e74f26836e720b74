/*
 * Opens a pseudo-terminal master without blocking, sets its slave side raw and keeps the slave
 * path for the program to open. Write loops until every byte is taken, retrying when the master is
 * full or interrupted. TakeReceived drains what is pending and returns at once. SetResponder
 * attaches a read notifier so replies go out as data arrives. LineBaud reads the program's line
 * speed through the master. Close, also run by the destructor, drops the notifier before the
 * descriptor.
 */
#include "support/raw_pty_peer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace tavrix::test {

RawPtyPeer::RawPtyPeer() {
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal; O_NONBLOCK makes
    // reads on an empty master fail at once instead of waiting.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw std::runtime_error("cannot create a pseudo-terminal");
    path_ = QString::fromLocal8Bit(::ptsname(master_));
    // Raw from the start, so nothing written before the program opens the port is echoed
    // back or held for a line end.
    const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave >= 0) {
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        ::close(slave);
    }
}

RawPtyPeer::~RawPtyPeer() {
    Close();
}

void RawPtyPeer::Write(const QByteArray& bytes) {
    qsizetype done = 0;
    // A full master gives EAGAIN; the loop retries at once until all bytes are written, and any
    // other error throws.
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(master_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            throw std::runtime_error("cannot write to the pseudo-terminal");
        if (n > 0)
            done += n;
    }
}

QByteArray RawPtyPeer::TakeReceived() {
    QByteArray all;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        // Ends on 0, or on -1 when nothing is pending (EAGAIN) or on any other error, so what was
        // read so far is returned.
        if (n <= 0)
            break;
        all.append(buffer, n);
    }
    return all;
}

void RawPtyPeer::SetResponder(std::function<QByteArray(const QByteArray&)> responder) {
    // A second call replaces the notifier, and with it the earlier responder's connection.
    notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                     [this, responder = std::move(responder)] {
                         const QByteArray heard = TakeReceived();
                         // An activation can find nothing left to read; nothing is written then.
                         if (!heard.isEmpty())
                             Write(responder(heard));
                     });
}

int RawPtyPeer::LineBaud() const {
    // On the master side, the terminal requests read the program's side.
    termios t{};
    if (::tcgetattr(master_, &t) != 0)
        return 0;
    // Only these ten speeds are recognised; any other speed gives 0.
    const std::pair<speed_t, int> speeds[] = {
        {B300, 300},     {B1200, 1200},   {B2400, 2400},   {B4800, 4800},     {B9600, 9600},
        {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
    };
    for (const auto& [code, baud] : speeds)
        if (::cfgetospeed(&t) == code)
            return baud;
    return 0;
}

void RawPtyPeer::Close() {
    // The notifier goes first so it never watches a closed descriptor.
    notifier_.reset();
    if (master_ >= 0)
        ::close(master_);
    // With the descriptor at -1, a later Close, such as the destructor's after an explicit one,
    // does nothing.
    master_ = -1;
}

}  // namespace tavrix::test

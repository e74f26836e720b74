/*
 * Opens the simulated board's terminal by path in raw, non-blocking mode for byte-exact reads and
 * writes. Every wait is a poll bounded by the time left, so no call outlasts its timeout. Read
 * collects up to a count of bytes, ReadUntilQuiet repeats Read until a quiet window brings
 * nothing, and WaitForHangUp discards input until the line reports end of file or an error.
 */
#include "raw_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

using Clock = std::chrono::steady_clock;

// Returns the milliseconds left, never negative, since a negative poll timeout waits forever.
int RemainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

RawTerminal::RawTerminal(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        return;
    termios settings{};
    tcgetattr(fd_, &settings);
    cfmakeraw(&settings);
    tcsetattr(fd_, TCSANOW, &settings);
}

RawTerminal::~RawTerminal() {
    if (fd_ >= 0)
        close(fd_);
}

void RawTerminal::Write(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd_, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            return;
        }
    }
}

std::string RawTerminal::Read(std::size_t count, std::chrono::milliseconds timeout) {
    std::string text;
    const auto deadline = Clock::now() + timeout;
    char buffer[4096];
    while (text.size() < count) {
        // The request is capped at what is still wanted, so bytes meant for a later call stay
        // unread.
        const ssize_t n = read(fd_, buffer, std::min(sizeof buffer, count - text.size()));
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // End of file or a hard error returns the bytes gathered so far.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            break;
        const int left = RemainingMs(deadline);
        if (left == 0)
            break;
        pollfd p{fd_, POLLIN, 0};
        poll(&p, 1, left);
    }
    return text;
}

std::string RawTerminal::ReadUntilQuiet(std::chrono::milliseconds quiet,
                                        std::chrono::milliseconds limit) {
    std::string text;
    const auto deadline = Clock::now() + limit;
    while (RemainingMs(deadline) > 0) {
        const std::string more =
            Read(1 << 16, std::min(quiet, std::chrono::milliseconds(RemainingMs(deadline))));
        if (more.empty())
            break;
        text += more;
    }
    return text;
}

bool RawTerminal::WaitForHangUp(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        // End of file and EIO both mean the other side has closed the line.
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno == EIO))
            return true;
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return true;
        const int left = RemainingMs(deadline);
        if (left == 0)
            return false;
        if (n < 0) {
            pollfd p{fd_, POLLIN, 0};
            poll(&p, 1, left);
        }
    }
}

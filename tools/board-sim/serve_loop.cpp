#include "serve_loop.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// How often a board without a reader looks whether one has come back. Without a reader the
// master reports a hang-up continuously, so it is not polled meanwhile.
constexpr double kReaderRetry = 0.05;  // s

class Clock {
  public:
    double Now() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Null (wait without end) when nothing is due.
const timespec* Timeout(double wake, double now, timespec& storage) {
    if (wake == tavrix::sim::SimulatedBoard::kNever)
        return nullptr;
    const double seconds = std::clamp(wake - now, 0.0, 60.0);
    storage.tv_sec = static_cast<time_t>(seconds);
    storage.tv_nsec = static_cast<long>((seconds - static_cast<double>(storage.tv_sec)) * 1e9);
    return &storage;
}

}  // namespace

int Serve(const PseudoTerminal& terminal, tavrix::sim::SimulatedBoard& board,
          std::optional<double> dropAfter, const volatile std::sig_atomic_t& stop) {
    // The stop signals are let in only while waiting, so one that comes just before a wait
    // still ends it.
    sigset_t stopSignals;
    sigset_t whileWaiting;
    sigemptyset(&stopSignals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopSignals, signal);
    pthread_sigmask(SIG_BLOCK, &stopSignals, &whileWaiting);
    sigdelset(&whileWaiting, SIGINT);
    sigdelset(&whileWaiting, SIGTERM);
    sigdelset(&whileWaiting, SIGHUP);

    const int master = terminal.master();
    const Clock clock;
    bool readerAway = false;
    double retryAt = 0;
    std::array<std::uint8_t, 512> buffer{};

    auto leave = [&](double now) {
        // Whatever is sent meanwhile reaches nobody, like bytes on an unplugged line.
        readerAway = true;
        retryAt = now + kReaderRetry;
        board.Consume(board.Output().size());
    };

    while (!stop) {
        double now = clock.Now();
        if (dropAfter && now >= *dropAfter)
            return 0;
        board.Advance(now);

        if (readerAway && now >= retryAt) {
            if (terminal.ReaderPresent())
                readerAway = false;
            else
                retryAt = now + kReaderRetry;
        }
        // Bytes written while nobody has the terminal open would greet the next reader as
        // stale data, so look before writing.
        if (!readerAway && !board.Output().empty() && !terminal.ReaderPresent())
            leave(now);
        if (readerAway)
            board.Consume(board.Output().size());
        while (!readerAway && !board.Output().empty()) {
            const auto out = board.Output();
            const ssize_t written = write(master, out.data(), out.size());
            if (written > 0) {
                board.Consume(static_cast<std::size_t>(written));
            } else if (written < 0 && errno == EINTR) {
                continue;
            } else if (written == 0 || errno == EAGAIN) {
                break;
            } else if (written < 0 && errno == EIO) {
                leave(now);
            } else {
                std::fprintf(stderr, "tavrix-board-sim: write failed: %s\n", std::strerror(errno));
                return 1;
            }
        }

        // In fast mode the board has records ready as soon as there is room to send them.
        const bool waitForRoom = !readerAway && !board.Output().empty();
        // Without a reader nothing the board does matters before the next look for one.
        double wake = readerAway ? retryAt : board.NextEventTime();
        if (waitForRoom && wake == -tavrix::sim::SimulatedBoard::kNever)
            wake = tavrix::sim::SimulatedBoard::kNever;
        if (dropAfter)
            wake = std::min(wake, *dropAfter);

        pollfd p{readerAway ? -1 : master, static_cast<short>(POLLIN | (waitForRoom ? POLLOUT : 0)),
                 0};
        timespec timeout{};
        if (ppoll(&p, 1, Timeout(wake, clock.Now(), timeout), &whileWaiting) < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "tavrix-board-sim: poll failed: %s\n", std::strerror(errno));
            return 1;
        }
        if (readerAway)
            continue;

        now = clock.Now();
        if (p.revents & POLLIN) {
            for (;;) {
                const ssize_t got = read(master, buffer.data(), buffer.size());
                if (got > 0) {
                    board.Receive(std::span(buffer.data(), static_cast<std::size_t>(got)), now);
                    continue;
                }
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0 && errno == EIO)
                    leave(now);
                break;
            }
        } else if (p.revents & (POLLHUP | POLLERR)) {
            leave(now);
        }
    }
    return 0;
}

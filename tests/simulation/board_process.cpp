/*
 * Runs the simulated board program as a child process and reads its terminal path, its stderr and
 * its exit status; it also opens that terminal in raw mode for reads and writes with deadlines.
 * The constructor points the child's stdout and stderr at two pipes, then reads the first stdout
 * line as the path within 20 seconds. WaitForExit polls waitpid without blocking and caches the
 * result in status_, so Running, the destructor and later calls all agree once the child has been
 * reaped. The destructor sends SIGTERM only to a child not yet reaped, and sends SIGKILL if the
 * child is still running after 20 seconds.
 */
#include "board_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Returns the milliseconds left before deadline, clamped to zero once it has passed, so poll never
// gets a negative timeout, which would make it wait forever.
int RemainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// Reads until end of file or an error other than EINTR. On a pipe this blocks until every copy of
// the write end is closed, which normally means the child has ended.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (got < 0 && errno == EINTR)
            continue;
        else
            return text;
    }
}

}  // namespace

// If pipe creation fails, the constructor returns with pid_ still -1 and an empty path.
BoardProcess::BoardProcess(const std::vector<std::string>& arguments) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout and stderr become the pipes' write ends. The child's copies of the read
    // ends are closed, so the parent holds the only readers.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);

    // argv[0] is the program path TAVRIX_BOARD_SIM, followed by the caller's arguments.
    // posix_spawn runs that exact path without searching PATH.
    std::vector<std::string> all{TAVRIX_BOARD_SIM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // Each pointer in argv points into a string in all, which lives until the constructor returns
    // and so outlasts the spawn.
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its own write ends at once; otherwise ReadAll would never reach end of
    // file.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
    // On a failed spawn, pid_ is set to -1. Running then returns false and WaitForExit returns
    // nullopt, while the read ends are still closed by the destructor.
    if (spawned != 0) {
        pid_ = -1;
        return;
    }

    // The first line is the path; a failing start writes nothing and ends.
    const auto deadline = Clock::now() + 20s;
    char c;
    // Reads one byte at a time so nothing after the newline is consumed, leaving the rest of
    // stdout for RestOfOutput. A poll timeout or EINTR loops back to the deadline check. End of
    // file, a read error or the newline ends the path, so a child that exits at once leaves path_
    // empty.
    while (RemainingMs(deadline) > 0) {
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, RemainingMs(deadline)) <= 0)
            continue;
        if (read(out_, &c, 1) != 1 || c == '\n')
            break;
        path_.push_back(c);
    }
}

BoardProcess::~BoardProcess() {
    // status_ being set means waitpid has already collected the child, and its pid may now belong
    // to another process, so it is not signalled.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGTERM);
        // If SIGTERM has not ended the child within 20 seconds, SIGKILL follows and a blocking
        // waitpid reaps it.
        if (!WaitForExit(20s)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (out_ >= 0)
        close(out_);
    if (err_ >= 0)
        close(err_);
}

// With a zero timeout, WaitForExit does a single non-blocking waitpid. Once that reaps the child,
// the status is cached and Running stays false from then on.
bool BoardProcess::Running() {
    return pid_ > 0 && !WaitForExit(0ms);
}

std::optional<int> BoardProcess::WaitForExit(std::chrono::milliseconds timeout) {
    // A cached status, or a child that was never spawned, returns at once without calling waitpid.
    if (status_ || pid_ <= 0)
        return status_;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // A normal exit gives its exit code, and death by a signal gives 128 plus the signal
            // number; for example, SIGTERM (15) gives 143.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        if (Clock::now() >= deadline)
            return std::nullopt;
        // Checks every 10 ms, so the call can return up to about 10 ms after the child ends or the
        // timeout passes.
        std::this_thread::sleep_for(10ms);
    }
}

// Blocks until the child's stderr closes, so calling it while the child still runs waits for the
// child to end.
std::string BoardProcess::ErrorOutput() {
    return ReadAll(err_);
}

std::string BoardProcess::RestOfOutput() {
    return ReadAll(out_);
}

RawTerminal::RawTerminal(const std::string& path) {
    // O_NONBLOCK makes reads and writes return at once, so every timeout comes from poll. O_NOCTTY
    // keeps the terminal from becoming the test process's controlling terminal.
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        return;
    termios settings{};
    tcgetattr(fd_, &settings);
    // cfmakeraw turns off echo, line editing and character translation, so bytes pass through
    // unchanged in both directions.
    cfmakeraw(&settings);
    tcsetattr(fd_, TCSANOW, &settings);
}

RawTerminal::~RawTerminal() {
    if (fd_ >= 0)
        close(fd_);
}

void RawTerminal::Write(const std::string& text) {
    std::size_t done = 0;
    // A partial write advances done. On EAGAIN or EINTR it waits up to 100 ms for room and
    // retries. Any other error, or a zero-byte write, returns with the rest of the text unsent.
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
        // Asks for no more than is still wanted, so the bytes of the next reply stay in the
        // terminal. For example, with count 6 and 4 bytes already read, it asks for 2.
        const ssize_t n = read(fd_, buffer, std::min(sizeof buffer, count - text.size()));
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // End of file, or an error other than EAGAIN or EINTR, returns what has arrived so far.
        // EAGAIN or EINTR waits on poll for the time that is left.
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
        // Each round asks for 64 KiB, so Read keeps collecting for the whole window. The loop ends
        // at the first window that brings nothing, so data for 1 s followed by silence, with quiet
        // at 200 ms, takes about 1.2 s.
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
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        // End of file and EIO both count as the other side having closed the line. Any other error
        // except EAGAIN or EINTR also returns true.
        if (n == 0 || (n < 0 && errno == EIO))
            return true;
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return true;
        const int left = RemainingMs(deadline);
        if (left == 0)
            return false;
        // Bytes that arrive are thrown away and the loop reads again at once; it waits on poll
        // only when there is nothing to read.
        if (n < 0) {
            pollfd p{fd_, POLLIN, 0};
            poll(&p, 1, left);
        }
    }
}

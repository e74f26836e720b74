/*
 * Opens the master side of a pseudo-terminal in raw mode. PseudoTerminal owns its descriptor and
 * closes it at destruction, while readers open the slave path. TerminalLink places a symlink to
 * that path and, at destruction, removes it only if it still points there.
 */
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

std::optional<PseudoTerminal> PseudoTerminal::Open(std::string& error) {
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal; O_NONBLOCK
    // keeps reads and writes on the master from blocking.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0) {
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        return std::nullopt;
    }
    termios settings{};
    const char* slave = nullptr;
    // The slave cannot be opened until grantpt and unlockpt succeed. Each failure closes the
    // master before returning.
    if (grantpt(master) != 0 || unlockpt(master) != 0 || (slave = ptsname(master)) == nullptr ||
        tcgetattr(master, &settings) != 0) {
        error = std::string("cannot set up the pseudo-terminal: ") + std::strerror(errno);
        close(master);
        return std::nullopt;
    }
    // Raw before anyone opens the slave: with the default echo the board would hear its
    // own records as commands.
    cfmakeraw(&settings);
    if (tcsetattr(master, TCSANOW, &settings) != 0) {
        error = std::string("cannot make the pseudo-terminal raw: ") + std::strerror(errno);
        close(master);
        return std::nullopt;
    }
    return PseudoTerminal(master, slave);
}

// The source is left with -1, so its destructor closes nothing.
PseudoTerminal::PseudoTerminal(PseudoTerminal&& other) noexcept
    : master_(std::exchange(other.master_, -1)), slavePath_(std::move(other.slavePath_)) {}

PseudoTerminal::~PseudoTerminal() {
    if (master_ >= 0)
        close(master_);
}

bool PseudoTerminal::ReaderPresent() const {
    // The master reports a hang-up while no slave is open (but not before the first open,
    // when nothing has been written yet either).
    pollfd p{master_, 0, 0};
    // A failing poll also counts as no reader.
    return poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP) == 0;
}

bool TerminalLink::Place(const std::string& path, const std::string& target, std::string& error) {
    struct stat info {};
    // lstat examines the link itself, not its target: an old symlink is replaced, while anything
    // else at the path is refused.
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            error = "--link: " + path + " exists and is not a symlink";
            return false;
        }
        unlink(path.c_str());
    }
    if (symlink(target.c_str(), path.c_str()) != 0) {
        error = "--link: cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    target_ = target;
    return true;
}

TerminalLink::~TerminalLink() {
    if (path_.empty())
        return;
    std::error_code ec;
    // A link since pointed elsewhere is left alone, and filesystem errors are kept in ec instead
    // of thrown.
    if (std::filesystem::read_symlink(path_, ec) == target_ && !ec)
        std::filesystem::remove(path_, ec);
}

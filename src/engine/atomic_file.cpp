/*
 * Writes a file through a temporary sibling so the target is replaced whole or not at all. Open
 * makes the temporary with mkstemp under a name carrying the process id, gives it the target's
 * mode, and reopens it as a stream. Commit flushes it, fsyncs it, renames it over the target and
 * then syncs the folder. Destroying an AtomicFile that was opened but not committed unlinks the
 * temporary. TemporaryFileWriter reads the process id back from such a name, and
 * RemoveLeftoverTemporaryFiles uses it to delete temporaries whose writer is gone.
 */
#include "engine/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tavrix {

namespace {

std::string Reason(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

// "a/b.csv" gives "a", "/b.csv" gives "/" and "b.csv" gives ".", so the folder sync after the
// rename always has a directory name to open.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The mode a newly created file would get, or the existing target's mode.
mode_t ModeFor(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return st.st_mode & 07777;
    // umask can only be read by setting it, so the second call puts the old mask back; a mask of
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

AtomicFile::~AtomicFile() {
    if (!temp_.empty() && !committed_) {
        out_.close();
        ::unlink(temp_.c_str());
    }
}

std::string TemporaryNamePrefix(const std::string& path, long pid) {
    return path + kTemporaryMark + std::to_string(pid) + "-";
}

bool AtomicFile::Open(std::string* error) {
    std::string pattern = TemporaryNamePrefix(path_, static_cast<long>(::getpid())) + "XXXXXX";
    // mkstemp replaces the six X's with random characters and creates the file exclusively, so two
    // writers of the same target get different temporaries.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        if (error)
            *error = Reason("Cannot create", path_, errno);
        return false;
    }
    ::fchmod(fd, ModeFor(path_));
    ::close(fd);
    temp_ = pattern;
    // The stream reopens the file by its name; truncating changes nothing, since mkstemp has just
    // created it empty.
    out_.open(temp_, std::ios::binary | std::ios::trunc);
    if (!out_) {
        if (error)
            *error = Reason("Cannot write", temp_, errno);
        return false;
    }
    return true;
}

bool AtomicFile::Commit(std::string* error) {
    out_.flush();
    const bool written = static_cast<bool>(out_);
    // errno is read before close can change it; a stream failure that left errno at 0 is reported
    // as EIO.
    const int writeErrno = errno;
    out_.close();
    if (!written || out_.fail()) {
        if (error)
            *error = Reason("Cannot write", path_, writeErrno ? writeErrno : EIO);
        return false;
    }
    // The data must be on disk before the rename makes it the file of that name.
    const int fd = ::open(temp_.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = Reason("Cannot write", path_, err);
        return false;
    }
    ::close(fd);
    if (::rename(temp_.c_str(), path_.c_str()) != 0) {
        if (error)
            *error = Reason("Cannot replace", path_, errno);
        return false;
    }
    // After the rename the temporary name is gone, so the destructor must not unlink it; a failed
    // folder sync is not reported because the new file is already in place.
    committed_ = true;
    const int dir = ::open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<long> TemporaryFileWriter(const std::string& name) {
    const auto mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0)
        return std::nullopt;
    const std::string rest = name.substr(mark + std::strlen(kTemporaryMark));
    const auto dash = rest.find('-');
    // Only "<digits>-" followed by exactly six characters passes, as in "1234-a1B2c3"; a mark at
    // position 0 means nothing precedes it and is rejected.
    if (dash == std::string::npos || dash == 0 || rest.size() != dash + 1 + 6)
        return std::nullopt;
    long pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        // Parsing stops once pid exceeds 100000000, before the next multiplication, so a long
        // digit run cannot overflow.
        if (rest[i] < '0' || rest[i] > '9' || pid > 100000000)
            return std::nullopt;
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid > 0 ? std::optional<long>(pid) : std::nullopt;
}

std::vector<std::string> RemoveLeftoverTemporaryFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> removed;
    std::error_code ec;
    // skip_permission_denied and the error_code overloads make an unreadable folder skip or end
    // the walk instead of throwing.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError))
            continue;
        const auto pid = TemporaryFileWriter(it->path().filename().string());
        // A writer still running (another window of the program) finishes its own file.
        if (!pid || ::kill(static_cast<pid_t>(*pid), 0) == 0 || errno != ESRCH)
            continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError))
            removed.push_back(it->path().string());
    }
    return removed;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
    AtomicFile file(path);
    if (!file.Open(error))
        return false;
    file.stream().write(text.data(), static_cast<std::streamsize>(text.size()));
    return file.Commit(error);
}

}  // namespace tavrix

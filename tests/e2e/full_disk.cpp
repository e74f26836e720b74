/*
 * Stands in front of the process's write and writev calls so that, after Fill names a folder,
 * writes to files under it draw on one shared byte budget and then fail with ENOSPC. Each call
 * finds the descriptor's path through /proc/self/fd, matches it against the folder under the
 * mutex, takes what room is left, and hands the allowed bytes to the next definition found by
 * dlsym.
 */
#include "full_disk.h"

#include <dlfcn.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <vector>

namespace tavrix::test {
namespace {

std::mutex mutex;
std::string fullFolder;  // with a trailing slash; empty when no disk is full
std::size_t roomLeft = 0;
// Read without the lock so that, while no disk is full, a write skips the path lookup.
std::atomic<bool> filling{false};

// How much of `wanted` bytes to `fd` may be written: all of it off the full disk.
std::size_t Allowed(int fd, std::size_t wanted) {
    if (!filling.load())
        return wanted;
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink writes no terminating zero, so one byte is kept spare and the path is built from
    // the returned length; a failed lookup lets the write through.
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return wanted;
    const std::string path(target, static_cast<std::size_t>(length));
    std::lock_guard lock(mutex);
    if (fullFolder.empty() || path.compare(0, fullFolder.size(), fullFolder) != 0)
        return wanted;
    // With 3000 bytes left and 4096 wanted, 3000 are taken and the room drops to 0, so the next
    // write to the folder gets nothing.
    const std::size_t taken = std::min(wanted, roomLeft);
    roomLeft -= taken;
    return taken;
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

void Fill(const std::string& folder, std::size_t room) {
    std::lock_guard lock(mutex);
    // The trailing slash keeps the prefix test inside the folder: "/tmp/a/" does not match
    // "/tmp/ab/x".
    fullFolder = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    roomLeft = room;
    filling = !folder.empty();
}

}  // namespace tavrix::test

extern "C" ssize_t write(int fd, const void* data, size_t count) {
    static const auto next = tavrix::test::Next<ssize_t (*)(int, const void*, size_t)>("write");
    const std::size_t allowed = tavrix::test::Allowed(fd, count);
    // A zero-byte write is passed on rather than refused.
    if (count > 0 && allowed == 0) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, data, allowed);
}

extern "C" ssize_t writev(int fd, const struct iovec* parts, int partCount) {
    static const auto next =
        tavrix::test::Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    std::size_t wanted = 0;
    for (int i = 0; i < partCount; ++i)
        wanted += parts[i].iov_len;
    const std::size_t allowed = tavrix::test::Allowed(fd, wanted);
    if (allowed == wanted)
        return next(fd, parts, partCount);
    if (allowed == 0) {
        errno = ENOSPC;
        return -1;
    }
    // A short write: the first `allowed` bytes of the parts.
    std::size_t left = allowed;
    std::vector<struct iovec> taken;
    for (int i = 0; i < partCount && left > 0; ++i) {
        const std::size_t n = std::min(left, parts[i].iov_len);
        taken.push_back({parts[i].iov_base, n});
        left -= n;
    }
    return next(fd, taken.data(), static_cast<int>(taken.size()));
}

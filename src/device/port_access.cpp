/*
 * Builds the advice for a device file this user cannot open. On Unix it tests the effective read
 * and write rights, and only on EACCES looks up the group that owns the file to name in a usermod
 * hint. Elsewhere it returns empty.
 */
#include "device/port_access.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>
#endif

namespace tavrix {

#ifdef Q_OS_UNIX
namespace {

// Falls back to the numeric id when the lookup fails or no group has it, including when 16384
// bytes cannot hold the entry.
QString GroupName(gid_t gid) {
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

}  // namespace
#endif

QString PortAccessRemedy(const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray file = QFile::encodeName(path);
    // The rights of the user the program runs as, not those of its real user.
    if (::faccessat(AT_FDCWD, file.constData(), R_OK | W_OK, AT_EACCESS) == 0 || errno != EACCES)
        return {};
    // A failed stat leaves no group to name, so no advice is given.
    struct stat info {};
    if (::stat(file.constData(), &info) != 0)
        return {};
    const QString group = GroupName(info.st_gid);
    return QStringLiteral(
               "This user may not use the port: add the user to the group \"%1\" that owns it "
               "(sudo usermod -aG %1 $USER), then log out and log in again.")
        .arg(group);
#else
    Q_UNUSED(path);
    return {};
#endif
}

}  // namespace tavrix

#pragma once

// A device file this program may not open, as for a user outside the group that owns it:
// its rights are taken away, and a program running as root (which passes every check)
// takes the rights of "nobody" meanwhile. Everything is given back at the end of the scope.

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>

namespace tavrix::test {

class DeniedAccess {
  public:
    explicit DeniedAccess(const QString& path) : path_(QFile::encodeName(path)) {
        struct stat info {};
        if (::stat(path_.constData(), &info) == 0)
            mode_ = info.st_mode & 07777;
        ::chmod(path_.constData(), 0);
        if (::geteuid() == 0)
            asNobody_ = ::seteuid(kNobody) == 0;
    }
    ~DeniedAccess() {
        if (asNobody_)
            (void)::seteuid(0);
        ::chmod(path_.constData(), mode_);
    }
    DeniedAccess(const DeniedAccess&) = delete;
    DeniedAccess& operator=(const DeniedAccess&) = delete;

  private:
    static constexpr uid_t kNobody = 65534;
    QByteArray path_;
    mode_t mode_ = 0600;
    bool asNobody_ = false;
};

}  // namespace tavrix::test

#pragma once

// A test program's own home: HOME and the XDG folders point at a temporary folder for the
// life of the program, so nothing a test or a program it starts writes (settings, a file
// dialog's history, data) lands in the user's home. Made before the application object.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tavrix::test {

class PrivateHome {
  public:
    PrivateHome() {
        Point("HOME", home_.path());
        Point("XDG_CONFIG_HOME", home_.filePath(QStringLiteral(".config")));
        Point("XDG_DATA_HOME", home_.filePath(QStringLiteral(".local/share")));
        Point("XDG_CACHE_HOME", home_.filePath(QStringLiteral(".cache")));
        Point("XDG_STATE_HOME", home_.filePath(QStringLiteral(".local/state")));
    }
    QString Path() const { return home_.path(); }

  private:
    static void Point(const char* variable, const QString& folder) {
        QDir().mkpath(folder);
        qputenv(variable, QFile::encodeName(folder));
    }

    QTemporaryDir home_;
};

}  // namespace tavrix::test

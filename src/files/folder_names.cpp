#include "files/folder_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavrix {

namespace {

// The longest file name most Linux file systems take, in bytes; an athlete's configuration
// file adds ".cfg" to the name.
constexpr qsizetype kLongestFileName = 255;
constexpr qsizetype kConfigSuffix = 4;

bool IsControl(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

QString Refusal(const QString& name, const QString& why) {
    return QStringLiteral("The name \"%1\" cannot be used: %2").arg(name, why);
}

// The deepest existing ancestor resolved through links, with the rest appended as written.
QString Resolved(const QString& path) {
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QDir::cleanPath(existing + rest);
        rest = existing.mid(slash) + rest;
        existing.truncate(slash);
    }
    return QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + rest);
}

}  // namespace

std::optional<QString> FolderNameProblem(const QString& name, FolderKind kind) {
    if (name.isEmpty())
        return std::nullopt;
    for (QChar c : name) {
        if (IsControl(c))
            return Refusal(name, QStringLiteral("it holds a control character."));
    }
    // The CSV files put names in their columns, which ";" separates: the program's own
    // readers would take the name for two columns.
    if (name.contains(QLatin1Char(';')))
        return Refusal(name, QStringLiteral("it holds a \";\", which separates the columns of "
                                            "the program's files."));
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return Refusal(name, QStringLiteral("it holds a path separator (\"/\" or \"\\\")."));
    if (name.contains(QLatin1String("..")) || name == QLatin1String("."))
        return Refusal(name, QStringLiteral("a folder name cannot be \".\" or hold \"..\"."));
    for (QChar c : name) {
        if (c.unicode() > 0xFF)
            return Refusal(name, QStringLiteral("it holds a character the program's files "
                                                "cannot store."));
    }
    if (QFile::encodeName(name).size() + kConfigSuffix > kLongestFileName)
        return Refusal(name, QStringLiteral("it is too long for a folder name."));
    if (kind == FolderKind::Team &&
        (name == QLatin1String("ini") || name == QLatin1String("misure_auto")))
        return Refusal(name, QStringLiteral("the program keeps its own files in a folder of "
                                            "that name."));
    return std::nullopt;
}

bool LiesInside(const QString& folder, const QString& path) {
    const QString root = Resolved(folder);
    const QString target = Resolved(path);
    return target == root || target.startsWith(root == QLatin1String("/") ? root : root + '/');
}

}  // namespace tavrix

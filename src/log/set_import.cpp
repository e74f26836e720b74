/*
 * Turns athlete folders into LoggedSets for the log without writing to any file. ReadFoldersForLog
 * first gathers, through CollectFolders, every folder at or below the given ones that holds CSV
 * files. It then reads each repetitions file there, gives the set an id hashed from team, athlete
 * and the file's bytes, and lets TakeSetFile fold in the matching "_set" file. Files that cannot
 * be taken go to `skipped` with their reason, and a body mass found in a folder is given to each
 * athlete read from that folder.
 */
#include "log/set_import.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <set>

#include "engine/csv_files.h"
#include "engine/set_annotation.h"
#include "engine/set_file_reader.h"
#include "files/athlete_body_store.h"

namespace tavrix {

namespace {

constexpr qint64 kLargestFile = 64LL * 1024 * 1024;  // far above any repetitions file
// How far CollectFolders goes below each given folder: with 3, the folder itself and three levels
// of subfolders are looked at.
constexpr int kDepth = 3;

// Appends the folder when it holds at least one file ending .csv or .CSV, then recurses into its
// subfolders, in name order, with one less depth; at depth 0 subfolders are not entered, and a
// subfolder named "ini" is passed over with everything below it.
void CollectFolders(const QString& folder, int depth, QStringList* found) {
    const QDir dir(folder);
    if (!dir.entryList({QStringLiteral("*.csv"), QStringLiteral("*.CSV")}, QDir::Files).isEmpty())
        found->append(dir.absolutePath());
    if (depth == 0)
        return;
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (sub == QStringLiteral("ini"))
            continue;
        CollectFolders(dir.filePath(sub), depth - 1, found);
    }
}

}  // namespace

void TakeSetFile(const std::string& path, LoggedSet* set) {
    if (const auto file = ReadSetFile(path)) {
        // Each repetition takes the figures of every row carrying its number; a row whose number
        // no repetition has is dropped.
        for (LoggedRepetition& r : set->repetitions) {
            for (const SetRow& row : file->rows) {
                // A set file written before the rest-to-rest figures and validity has none.
                if (row.number == r.number)
                    TakeTrainingFigures(row, file->hasRestToRest, &r);
            }
        }
    }
    // The set line's notes always replace the set's, and rpe and rir are assigned as read; set
    // type and tags keep what the set already had when the file carries none.
    if (auto line = ReadSetFileLine(path, nullptr)) {
        set->notes = line->Field("Notes");
        const SetAnnotation a = AnnotationOf(*line);
        if (a.type != SetType::None)
            set->setType = SetTypeText(a.type);
        set->rpe = a.rpe;
        set->rir = a.rir;
        if (!a.tags.empty())
            set->tags = a.tags;
    }
}

ImportedFolders ReadFoldersForLog(const QStringList& folders, const std::string& station) {
    ImportedFolders result;
    QStringList athleteFolders;
    for (const QString& folder : folders) {
        if (!QFileInfo(folder).isDir()) {
            result.skipped.push_back(
                {folder.toLocal8Bit().toStdString(), "not a folder that can be read"});
            continue;
        }
        CollectFolders(folder, kDepth, &athleteFolders);
    }
    // A folder reached from two given folders, such as a team folder and one of its athletes,
    // would otherwise be read twice; the paths are absolute, so equal folders give equal strings.
    athleteFolders.removeDuplicates();
    for (const QString& folder : athleteFolders) {
        const QDir dir(folder);
        const std::string team =
            QFileInfo(dir.absolutePath()).dir().dirName().toLatin1().toStdString();
        const QStringList names = dir.entryList({QStringLiteral("*.csv"), QStringLiteral("*.CSV")},
                                                QDir::Files, QDir::Name);
        // Marks where this folder's sets begin, so the body mass below goes only to athletes read
        // from this folder.
        const std::size_t firstSet = result.sets.size();
        for (const QString& name : names) {
            const QString path = dir.filePath(name);
            // "<name>_set.csv" goes with "<name>.csv" and is read with it.
            if (name.endsWith(QStringLiteral("_set.csv")) &&
                names.contains(name.chopped(8) + QStringLiteral(".csv")))
                continue;
            QFile file(path);
            const std::string pathBytes = path.toLocal8Bit().toStdString();
            // The size is checked before the file is opened, so an oversized file is never read
            // into memory.
            if (file.size() > kLargestFile) {
                result.skipped.push_back({pathBytes, "too large for a repetitions file"});
                continue;
            }
            if (!file.open(QIODevice::ReadOnly)) {
                result.skipped.push_back({pathBytes, file.errorString().toStdString()});
                continue;
            }
            const QByteArray bytes = file.readAll();
            // A samples file is passed over without an entry in `skipped`.
            if (bytes.startsWith(kSamplesFileSignature))
                continue;  // the samples of a set: its repetitions file carries it
            std::string reason;
            const auto parsed =
                ParseRepetitionsFile(std::string_view(bytes.constData(), bytes.size()), &reason);
            if (!parsed) {
                result.skipped.push_back({pathBytes, reason});
                continue;
            }
            // The id is the first 32 hex digits of SHA-256 over "team/athlete\n" followed by the
            // file's bytes, so the same file read again for the same athlete gets the same id,
            // while identical bytes under another team or athlete get another.
            QCryptographicHash digest(QCryptographicHash::Sha256);
            digest.addData(QByteArray::fromStdString(team) + '/' +
                           QByteArray::fromStdString(parsed->athlete) + '\n');
            digest.addData(bytes);
            LoggedSet set = SetFromRepetitionsFile(
                *parsed, team, digest.result().toHex().left(32).toStdString(),
                QFileInfo(path).absoluteFilePath().toLocal8Bit().toStdString());
            set.station = station;
            // For "a.csv" this looks for "a_set.csv": the last four characters, the extension in
            // either case, are replaced.
            const QString setFile = dir.filePath(name.chopped(4) + QStringLiteral("_set.csv"));
            if (QFileInfo::exists(setFile))
                TakeSetFile(setFile.toLocal8Bit().toStdString(), &set);
            result.sets.push_back(std::move(set));
        }
        // With no set read from the folder, the athlete set is empty and no body mass is added.
        if (const auto kg = BodyMassInFolder(folder)) {
            std::set<std::string> athletes;
            for (std::size_t i = firstSet; i < result.sets.size(); ++i)
                athletes.insert(result.sets[i].athlete);
            for (const std::string& athlete : athletes)
                result.bodyMasses.push_back({team, athlete, *kg});
        }
    }
    return result;
}

}  // namespace tavrix

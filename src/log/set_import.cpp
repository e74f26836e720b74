#include "log/set_import.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <map>

#include "engine/csv_files.h"
#include "engine/set_annotation.h"

namespace tavrix {

namespace {

constexpr qint64 kLargestFile = 64LL * 1024 * 1024;  // far above any repetitions file
constexpr int kDepth = 3;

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

// Split as the set file writes its fields: a quoted field (notes, tags) may hold ";".
std::vector<std::string> Fields(const std::string& line) {
    return SplitFields(line);
}

}  // namespace

void TakeSetFile(const std::string& path, LoggedSet* set) {
    QFile file(QString::fromLocal8Bit(path));
    if (file.size() > kLargestFile || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    std::vector<std::string> lines;
    for (const QByteArray& line : bytes.split('\n'))
        lines.push_back(line.endsWith('\r') ? line.chopped(1).toStdString() : line.toStdString());
    if (lines.empty() || !lines[0].starts_with("Rep;"))
        return;
    const std::vector<std::string> header = Fields(lines[0]);
    std::map<std::string, std::size_t> column;
    for (std::size_t i = 0; i < header.size(); ++i)
        column.emplace(header[i], i);
    // Numbers with either decimal separator: the file follows the locale that wrote it.
    const auto number = [](const std::string& text) -> std::optional<double> {
        TextLocale comma;
        comma.decimalPoint = ',';
        if (auto v = ParseNumber(text, TextLocale::C()))
            return v;
        return ParseNumber(text, comma);
    };
    const auto field = [&](const std::vector<std::string>& f,
                           const char* name) -> std::optional<std::string> {
        const auto it = column.find(name);
        if (it == column.end() || it->second >= f.size())
            return std::nullopt;
        return f[it->second];
    };
    const auto value = [&](const std::vector<std::string>& f, const char* name) {
        const auto text = field(f, name);
        return text ? number(*text) : std::nullopt;
    };
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        if (f.empty() || f[0].empty())
            continue;
        if (f[0] == "Set") {
            if (auto v = value(f, "RPE"))
                set->rpe = v;
            if (auto v = value(f, "RIR"))
                set->rir = static_cast<int>(*v);
            if (auto t = field(f, "SetType"); t && !t->empty())
                set->setType = t;
            if (auto t = field(f, "Tags"); t && !t->empty())
                set->tags = t;
            continue;
        }
        const auto rep = number(f[0]);
        if (!rep)
            continue;
        for (LoggedRepetition& r : set->repetitions) {
            if (r.number != static_cast<int>(*rep))
                continue;
            r.meanPropulsiveVelocity = value(f, "MeanPropulsiveVelocity");
            r.peakVelocity = value(f, "PeakVelocity");
            r.meanPower = value(f, "MeanPower");
            r.peakPower = value(f, "PeakPower");
            r.velocityLoss = value(f, "VelocityLoss");
            if (auto c = value(f, "CutOff"))
                r.cutOff = *c != 0;
            r.concentricDuration = value(f, "ConcentricDuration");
            r.rangeOfMotion = value(f, "RangeOfMotion");
            r.eccentricDuration = value(f, "EccentricDuration");
            r.eccentricMeanVelocity = value(f, "EccentricMeanVelocity");
            if (auto v = value(f, "Valid"))
                r.valid = *v != 0;
        }
    }
    if (auto line = ReadSetFileLine(path, nullptr))
        set->notes = line->Field("Notes");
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
    athleteFolders.removeDuplicates();
    for (const QString& folder : athleteFolders) {
        const QDir dir(folder);
        const std::string team =
            QFileInfo(dir.absolutePath()).dir().dirName().toLatin1().toStdString();
        const QStringList names = dir.entryList({QStringLiteral("*.csv"), QStringLiteral("*.CSV")},
                                                QDir::Files, QDir::Name);
        for (const QString& name : names) {
            const QString path = dir.filePath(name);
            // "<name>_set.csv" goes with "<name>.csv" and is read with it.
            if (name.endsWith(QStringLiteral("_set.csv")) &&
                names.contains(name.chopped(8) + QStringLiteral(".csv")))
                continue;
            QFile file(path);
            const std::string pathBytes = path.toLocal8Bit().toStdString();
            if (file.size() > kLargestFile) {
                result.skipped.push_back({pathBytes, "too large for a repetitions file"});
                continue;
            }
            if (!file.open(QIODevice::ReadOnly)) {
                result.skipped.push_back({pathBytes, file.errorString().toStdString()});
                continue;
            }
            const QByteArray bytes = file.readAll();
            if (bytes.startsWith(kSamplesFileSignature))
                continue;  // the samples of a set: its repetitions file carries it
            std::string reason;
            const auto parsed =
                ParseRepetitionsFile(std::string_view(bytes.constData(), bytes.size()), &reason);
            if (!parsed) {
                result.skipped.push_back({pathBytes, reason});
                continue;
            }
            QCryptographicHash digest(QCryptographicHash::Sha256);
            digest.addData(QByteArray::fromStdString(team) + '/' +
                           QByteArray::fromStdString(parsed->athlete) + '\n');
            digest.addData(bytes);
            LoggedSet set = SetFromRepetitionsFile(
                *parsed, team, digest.result().toHex().left(32).toStdString(),
                QFileInfo(path).absoluteFilePath().toLocal8Bit().toStdString());
            set.station = station;
            const QString setFile = dir.filePath(name.chopped(4) + QStringLiteral("_set.csv"));
            if (QFileInfo::exists(setFile))
                TakeSetFile(setFile.toLocal8Bit().toStdString(), &set);
            result.sets.push_back(std::move(set));
        }
    }
    return result;
}

}  // namespace tavrix

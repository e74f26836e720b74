#include "files/recording_opener.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/block_processor.h"
#include "engine/capture_replay.h"
#include "engine/csv_files.h"
#include "engine/data_file.h"
#include "files/repetitions_file_opener.h"
#include "files/samples_file_rows.h"
#include "files/setup_state.h"
#include "files/text_locale.h"

namespace tavrix {

namespace {

// A long file shows how far it has come; a short one opens before a bar could be seen.
class OpenProgress {
  public:
    OpenProgress(QWidget* parent, qint64 total) : total_(total) {
        bar_ = std::make_unique<QProgressDialog>(QStringLiteral("Opening..."), QString(), 0, 1000,
                                                 parent);
        bar_->setWindowModality(Qt::WindowModal);
        bar_->setMinimumDuration(500);
        bar_->setValue(0);
    }
    void At(qint64 done) {
        if (total_ > 0)
            bar_->setValue(static_cast<int>(done * 1000 / total_));
        // Until the bar shows, nothing blocks the main window: a click on it then (a start,
        // say) would act in the middle of the replay. It waits for the bar, which blocks it.
        QCoreApplication::processEvents(bar_->isVisible() ? QEventLoop::AllEvents
                                                          : QEventLoop::ExcludeUserInputEvents);
    }

  private:
    qint64 total_;
    std::unique_ptr<QProgressDialog> bar_;
};

// Enough of a file's start for every signature and the blanks or quote before one.
constexpr qint64 kRecognisedBytes = 64;

// The first field of a saved data file as its reader takes it: blanks before it skipped,
// ended by a comma or a line end, a quoted field without its quotes.
QByteArray FirstField(const QByteArray& start) {
    qsizetype from = 0;
    while (from < start.size() && (start[from] == ' ' || start[from] == '\t'))
        ++from;
    QByteArray field = start.mid(from);
    if (field.startsWith('"')) {
        const qsizetype close = field.indexOf('"', 1);
        return close < 0 ? QByteArray() : field.mid(1, close - 1);
    }
    for (const char separator : {',', '\r', '\n'}) {
        const qsizetype at = field.indexOf(separator);
        if (at >= 0)
            field.truncate(at);
    }
    while (field.endsWith(' ') || field.endsWith('\t'))
        field.chop(1);
    return field;
}

}  // namespace

RecordingOpener::Kind RecordingOpener::mnuFileApri_Click() {
    FileDialogRequest request;
    request.folder = s_.folder ? s_.folder() : QString();
    const std::optional<QString> chosen = s_.prompts.OpenFileName(request);
    if (!chosen || chosen->isEmpty())
        return Kind::None;
    return OpenFile(*chosen);
}

RecordingOpener::Kind RecordingOpener::Recognise(const QString& path, const QByteArray& start,
                                                 qint64 size) {
    if (size <= 0)
        return Kind::None;
    if (start.startsWith(kSamplesFileSignature))
        return Kind::SamplesFile;
    if (FirstField(start) == kDataFileSignature)
        return Kind::DataFile;
    if (LooksLikeRepetitionsFile(start))
        return Kind::RepetitionsFile;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("hid"))
        return Kind::HidCapture;
    if (suffix == QStringLiteral("bin"))
        return Kind::SerialCapture;
    return Kind::None;
}

RecordingOpener::Kind RecordingOpener::OpenFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Kind::None;
    const QByteArray start = file.read(kRecognisedBytes);
    const qint64 size = file.size();
    file.close();
    switch (Recognise(path, start, size)) {
        case Kind::SamplesFile:
            return OpenSamplesFile(path);
        case Kind::DataFile:
            return OpenDataFile(path);
        case Kind::HidCapture:
            return OpenCapture(path, Kind::HidCapture);
        case Kind::SerialCapture:
            return OpenCapture(path, Kind::SerialCapture);
        case Kind::RepetitionsFile:
            if (auto set = ReadRepetitionsFileAt(path)) {
                s_.reset();
                LayOutRepetitions(*set, s_.session, s_.test,
                                  s_.rowsOnly ? *s_.rowsOnly : s_.display, s_.locale);
                if (s_.showOpenedSet)
                    s_.showOpenedSet(OpenedSetCaption(*set, s_.locale), path);
                return Kind::RepetitionsFile;
            }
            break;
        case Kind::None:
            break;
    }
    s_.prompts.Message(QString::fromLatin1(kDataFileNotCompatible));
    return Kind::None;
}

RecordingOpener::Kind RecordingOpener::OpenDataFile(const QString& path) {
    const DataFileContents contents = ReadDataFile(PathBytes(path));
    if (contents.status == DataFileContents::Status::NotCompatible) {
        s_.prompts.Message(QString::fromLatin1(kDataFileNotCompatible));
        return Kind::None;
    }
    if (contents.status != DataFileContents::Status::Read)
        return Kind::None;
    s_.reset();
    if (contents.samplingTime)
        s_.deviceSamplingTime = *contents.samplingTime;
    s_.session.EndReplay();
    return Kind::DataFile;
}

RecordingOpener::Kind RecordingOpener::OpenSamplesFile(const QString& path) {
    SamplesFileRows rows(PathBytes(path));
    if (!rows.IsOpen())
        return Kind::None;
    s_.reset();
    AcquisitionSession& session = s_.session;
    session.BeginSamplesReplay();
    OpenProgress progress(s_.progressParent, QFileInfo(path).size());

    // The rows are the session's samples as they stand: a graph that can draw from them
    // keeps no second copy of an hour.
    const bool fromSamples =
        s_.graph.TimeGraphVisible() && s_.graph.ChartFromSamples(session.Samples());
    std::vector<ChartPoint> chart;
    chart.reserve(kMaxBlockRecords);
    auto flush = [&] {
        if (fromSamples)
            s_.graph.SamplesAdded(session.Samples().size());
        else if (!chart.empty() && s_.graph.TimeGraphVisible())
            s_.graph.ChartBlock(chart);
        chart.clear();
    };

    std::uint64_t count = 0;
    float previousTime = 0;
    for (auto batch = rows.Next(); !batch.empty(); batch = rows.Next()) {
        for (const SamplesFileRow& row : batch) {
            session.ReplaySample({row.position, row.dt, row.time, row.speed});
            if (!fromSamples)
                chart.push_back({row.time - previousTime, row.position, row.speed});
            previousTime = row.time;
            if (chart.size() == kMaxBlockRecords)
                flush();
            if (++count % kSamplesPerBreath == 0) {
                if (fromSamples)
                    flush();
                progress.At(rows.BytesDone());
            }
        }
    }
    flush();
    session.EndReplay();
    return Kind::SamplesFile;
}

RecordingOpener::Kind RecordingOpener::OpenCapture(const QString& path, Kind kind) {
    std::ifstream in(PathBytes(path), std::ios::binary);
    if (!in)
        return Kind::None;
    s_.reset();
    const LinkKind link = kind == Kind::HidCapture ? LinkKind::Hid : LinkKind::Serial;
    OpenProgress progress(s_.progressParent, QFileInfo(path).size());

    const qint64 recordBytes = link == LinkKind::Hid ? 8 : 6;
    std::uint64_t records = 0;
    std::uint64_t nextBreath = kSamplesPerBreath;
    const bool charted = s_.graph.TimeGraphVisible();
    s_.session.ReplayCapture(in, link,
                             charted ? ChartCallback([this](std::span<const ChartPoint> points) {
                                 s_.graph.ChartBlock(points);
                             })
                                     : ChartCallback(),
                             [&](const SampleBlock& block) {
                                 records += static_cast<std::uint64_t>(block.size());
                                 if (records >= nextBreath) {
                                     nextBreath = records + kSamplesPerBreath;
                                     progress.At(static_cast<qint64>(records) * recordBytes);
                                 }
                             });
    s_.session.EndReplay();
    return kind;
}

}  // namespace tavrix

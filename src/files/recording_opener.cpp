#include "files/recording_opener.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/block_processor.h"
#include "engine/capture_replay.h"
#include "engine/csv_files.h"
#include "engine/data_file.h"
#include "engine/decoders.h"
#include "engine/set_file_reader.h"
#include "files/measurement_files.h"
#include "files/repetitions_file_opener.h"
#include "files/samples_file_rows.h"
#include "files/setup_state.h"
#include "files/text_locale.h"

namespace tavrix {

// The bar of a long replay: window-modal, so the main window takes no click (a start, another
// open) in the middle of the replay, and with Cancel. Shown with show(), never exec(): the
// replay goes on from the program's own event loop.
class RecordingOpener::OpenProgress : public QDialog {
  public:
    explicit OpenProgress(QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("OpenProgress"));
        setWindowTitle(QStringLiteral("Tavrix"));
        setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Opening..."), this));
        bar_ = new QProgressBar(this);
        bar_->setRange(0, kSteps);
        layout->addWidget(bar_);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    void At(double fraction) {
        bar_->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * kSteps));
    }

  private:
    static constexpr int kSteps = 1000;
    QProgressBar* bar_;
};

namespace {

// Bytes of a capture replayed a piece at a time: whole blocks of either link (12 bytes over
// serial, 64 over HID), about 64 KiB.
constexpr std::size_t kCapturePieceBytes = (std::size_t{64} << 10) / 192 * 192;
static_assert(kCapturePieceBytes % kSerialBlockBytes == 0 &&
              kCapturePieceBytes % kHidReportBytes == 0);

// A piece of a capture read into memory, as a stream for the capture replay.
class PieceBuffer : public std::streambuf {
  public:
    PieceBuffer(char* data, std::size_t size) { setg(data, data, data + size); }
};

// The kinds "Open..." takes, all at once first; every file last, for a capture named otherwise.
const QString kOpenFilters = QStringLiteral(
    "Recordings (*.csv *.bin *.hid *.dat);;Samples, repetitions and set files (*.csv);;"
    "Board captures (*.bin *.hid);;Saved data files (*.dat);;All Files (*)");

// Enough of a file's start for every signature and the blanks or quote before one, and for
// the first line of a samples file.
constexpr qint64 kRecognisedBytes = 64;

// The note of a row listed before a samples file's recording began, when no repetitions file
// beside it says what the row held.
const char* const kBeforeTheRecording = "before the recording";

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

// A replay of a long file, a batch at a time.
class RecordingOpener::Replay {
  public:
    virtual ~Replay() = default;
    // Replays the next batch; false once the file has been replayed in full.
    virtual bool Step() = 0;
    // How far the replay has come, 0 to 1.
    virtual double Done() const = 0;
    // The file is in (or the replay given up): charts what is left, ends the session's replay.
    virtual void Finish() = 0;
};

class RecordingOpener::SamplesReplay : public RecordingOpener::Replay {
  public:
    SamplesReplay(const QString& path, AcquisitionSession& session, LiveTimeGraph& graph)
        : rows_(PathBytes(path)),
          session_(session),
          graph_(graph),
          total_(QFileInfo(path).size()) {}

    bool IsOpen() const { return rows_.IsOpen(); }

    void Begin(std::int32_t firstRepetition, std::vector<RepetitionRecord> earlier) {
        session_.BeginSamplesReplay(firstRepetition, std::move(earlier));
        // The rows are the session's samples as they stand: a graph that can draw from them
        // keeps no second copy of an hour, and has them whether it is shown now or later.
        fromSamples_ = graph_.ChartFromSamples(session_.Samples());
        charted_ = fromSamples_ || graph_.TimeGraphVisible();
        chart_.reserve(kMaxBlockRecords);
    }

    bool Step() override {
        const auto batch = rows_.Next();
        if (batch.empty())
            return false;
        for (const SamplesFileRow& row : batch) {
            session_.ReplaySample({row.position, row.dt, row.time, row.speed});
            if (!fromSamples_ && charted_) {
                chart_.push_back({row.time - previousTime_, row.position, row.speed});
                if (chart_.size() == kMaxBlockRecords)
                    Flush();
            }
            previousTime_ = row.time;
        }
        Flush();
        return true;
    }

    double Done() const override {
        return total_ > 0 ? static_cast<double>(rows_.BytesDone()) / static_cast<double>(total_)
                          : 1.0;
    }

    void Finish() override {
        Flush();
        session_.EndReplay();
    }

  private:
    void Flush() {
        if (fromSamples_)
            graph_.SamplesAdded(session_.Samples().size());
        else if (!chart_.empty())
            graph_.ChartBlock(chart_);
        chart_.clear();
    }

    SamplesFileRows rows_;
    AcquisitionSession& session_;
    LiveTimeGraph& graph_;
    qint64 total_;
    bool fromSamples_ = false;
    bool charted_ = false;
    std::vector<ChartPoint> chart_;
    float previousTime_ = 0;
};

class RecordingOpener::CaptureReplay : public RecordingOpener::Replay {
  public:
    CaptureReplay(const QString& path, AcquisitionSession& session, LiveTimeGraph& graph,
                  LinkKind link)
        : in_(PathBytes(path), std::ios::binary),
          session_(session),
          total_(QFileInfo(path).size()),
          piece_(std::make_unique_for_overwrite<char[]>(kCapturePieceBytes)) {
        if (graph.TimeGraphVisible())
            chart_ = [&graph](std::span<const ChartPoint> points) { graph.ChartBlock(points); };
        link_ = link;
    }

    bool IsOpen() const { return static_cast<bool>(in_); }
    void Begin() { session_.BeginCaptureReplay(link_); }

    bool Step() override {
        in_.read(piece_.get(), static_cast<std::streamsize>(kCapturePieceBytes));
        const auto got = static_cast<std::size_t>(in_.gcount());
        if (got == 0)
            return false;
        PieceBuffer buffer(piece_.get(), got);
        std::istream piece(&buffer);
        session_.ReplayCapturePiece(piece, chart_);
        done_ += static_cast<qint64>(got);
        return got == kCapturePieceBytes;
    }

    double Done() const override {
        return total_ > 0 ? static_cast<double>(done_) / static_cast<double>(total_) : 1.0;
    }

    void Finish() override { session_.EndCaptureReplay(); }

  private:
    std::ifstream in_;
    AcquisitionSession& session_;
    qint64 total_;
    qint64 done_ = 0;
    LinkKind link_ = LinkKind::Serial;
    ChartCallback chart_;
    std::unique_ptr<char[]> piece_;
};

RecordingOpener::RecordingOpener(RecordingOpenerServices services, QObject* parent)
    : QObject(parent), s_(std::move(services)) {}

RecordingOpener::~RecordingOpener() {
    if (replay_)
        replay_->Finish();
    delete progress_.data();
}

RecordingOpener::Kind RecordingOpener::OpenRecording() {
    FileDialogRequest request;
    request.folder = s_.folder ? s_.folder() : QString();
    request.filter = kOpenFilters;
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
    if (LooksLikeSetFile(
            std::string_view(start.constData(), static_cast<std::size_t>(start.size()))))
        return Kind::SetFile;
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
            if (OpenRepetitionsFile(path) == Kind::RepetitionsFile) {
                emit opened(Kind::RepetitionsFile, true);
                return Kind::RepetitionsFile;
            }
            break;
        case Kind::SetFile: {
            // The set file goes with its repetitions file, which the list shows.
            const QString repetitions = RepetitionsFileOfSetFile(path);
            if (repetitions.isEmpty() || !QFileInfo::exists(repetitions)) {
                s_.prompts.Message(
                    QStringLiteral("This is the figures file of a set. Its repetitions file, "
                                   "\"%1\", is not beside it, so the set cannot be opened.")
                        .arg(QFileInfo(repetitions.isEmpty() ? path : repetitions).fileName()),
                    MessageIcon::Exclamation);
                return Kind::None;
            }
            if (OpenRepetitionsFile(repetitions) == Kind::RepetitionsFile) {
                emit opened(Kind::SetFile, true);
                return Kind::SetFile;
            }
            break;
        }
        case Kind::None:
            break;
    }
    s_.prompts.Message(QString::fromLatin1(kDataFileNotCompatible));
    return Kind::None;
}

RecordingOpener::Kind RecordingOpener::OpenRepetitionsFile(const QString& path) {
    const auto set = ReadRepetitionsFileAt(path);
    if (!set)
        return Kind::None;
    s_.reset();
    // The set's own load while it is shown: its set file's masses are split against it.
    if (s_.replayLoad)
        s_.replayLoad(static_cast<float>(set->loadKg));
    LayOutRepetitions(*set, s_.session, s_.test, s_.rowsOnly ? *s_.rowsOnly : s_.display,
                      s_.locale);
    if (s_.showOpenedSet)
        s_.showOpenedSet(OpenedSetCaption(*set, s_.locale), path);
    if (s_.openedRepetitions)
        s_.openedRepetitions(*set, path);
    ShowWrittenFigures(path, std::nullopt);
    return Kind::RepetitionsFile;
}

void RecordingOpener::ShowWrittenFigures(const QString& repetitionsPath,
                                         std::optional<std::vector<std::int32_t>> replayed) {
    if (!s_.showSetFigures)
        return;
    const QString setPath = MeasurementFilesWriter::SetFilePathFor(repetitionsPath);
    auto file = ReadSetFile(PathBytes(setPath));
    if (!file)
        return;
    if (replayed) {
        std::vector<std::int32_t> written;
        for (const SetRow& row : file->rows)
            written.push_back(row.number);
        // A recording switched on during the set replays its repetitions from there on; the
        // set file has those before too, as the values list does.
        std::erase_if(written, [this](std::int32_t n) { return n < samplesFirst_; });
        if (written != *replayed)
            return;  // another set, or the file was edited: the replay's figures stand
    }
    for (SetRow& row : file->rows)
        row.colour = BandColourOf(static_cast<float>(row.figures.meanVelocity * 1000), s_.test);
    s_.showSetFigures(file->rows);
    if (s_.setFileShown)
        s_.setFileShown(setPath);
}

std::optional<RepetitionsFile> RecordingOpener::TakeSamplesFileLoad(const QString& path) {
    const auto repetitionsPath = RepetitionsFileOfSamplesFile(path, s_.locale);
    auto repetitions = repetitionsPath ? ReadRepetitionsFileAt(*repetitionsPath) : std::nullopt;
    QString caption;
    replayedRepetitionsFile_ = repetitions ? *repetitionsPath : QString();
    if (repetitions) {
        if (s_.replayLoad)
            s_.replayLoad(static_cast<float>(repetitions->loadKg));
        caption = OpenedSetCaption(*repetitions, s_.locale) +
                  QStringLiteral("    (load from %1)").arg(QFileInfo(*repetitionsPath).fileName());
    } else {
        caption = QStringLiteral(
                      "Load (Kg): %1, the set-up's: no repetitions file of this set "
                      "is beside it")
                      .arg(QString::fromStdString(FormatFixed(s_.test.LoadKg, 1, s_.locale)));
    }
    if (s_.showOpenedSet)
        s_.showOpenedSet(caption, path);
    return repetitions;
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
    emit opened(Kind::DataFile, true);
    return Kind::DataFile;
}

RecordingOpener::Kind RecordingOpener::OpenSamplesFile(const QString& path) {
    auto replay = std::make_unique<SamplesReplay>(path, s_.session, s_.graph);
    if (!replay->IsOpen())
        return Kind::None;
    QFile file(path);
    samplesFirst_ = file.open(QIODevice::ReadOnly)
                        ? SamplesFileFirstRepetition(file.readLine(kRecognisedBytes).toStdString())
                        : 1;
    file.close();
    s_.reset();
    const auto repetitions = TakeSamplesFileLoad(path);
    // A recording switched on during the set: the rows listed before it began come from the
    // set's repetitions file, as the list showed them; without one they stand empty, noted.
    std::vector<RepetitionRecord> earlier;
    for (std::int32_t k = 1; k < samplesFirst_; ++k) {
        const auto line = static_cast<std::size_t>(k) - 1;
        if (repetitions && line < repetitions->lines.size()) {
            earlier.push_back(RecordOfLine(repetitions->lines[line]));
        } else {
            earlier.emplace_back();
            earlier.back().Note = kBeforeTheRecording;
        }
    }
    replay->Begin(samplesFirst_, std::move(earlier));
    PublishListed(s_.session.Repetitions(), 1, samplesFirst_ - 1, s_.test,
                  s_.rowsOnly ? *s_.rowsOnly : s_.display, s_.locale);
    return Begin(std::move(replay), Kind::SamplesFile);
}

RecordingOpener::Kind RecordingOpener::OpenCapture(const QString& path, Kind kind) {
    const LinkKind link = kind == Kind::HidCapture ? LinkKind::Hid : LinkKind::Serial;
    auto replay = std::make_unique<CaptureReplay>(path, s_.session, s_.graph, link);
    if (!replay->IsOpen())
        return Kind::None;
    s_.reset();
    replay->Begin();
    return Begin(std::move(replay), kind);
}

RecordingOpener::Kind RecordingOpener::Begin(std::unique_ptr<Replay> replay, Kind kind) {
    replay_ = std::move(replay);
    replayKind_ = kind;
    ++sliceGeneration_;
    RunSlice();
    return kind;
}

void RecordingOpener::RunSlice() {
    if (!replay_)
        return;
    QElapsedTimer slice;
    slice.start();
    bool more = true;
    do {
        more = replay_->Step();
    } while (more && slice.elapsed() < sliceBudgetMs_);
    if (!more) {
        EndReplay(true);
        return;
    }
    if (!progress_) {
        auto* bar = new OpenProgress(s_.progressParent);
        bar->setAttribute(Qt::WA_DeleteOnClose);
        connect(bar, &QDialog::rejected, this, &RecordingOpener::Cancel);
        bar->show();
        progress_ = bar;
    }
    static_cast<OpenProgress*>(progress_.data())->At(replay_->Done());
    // The event loop has its turn (frames, menus, the bar's Cancel) before the next slice.
    QTimer::singleShot(0, this, [this, generation = sliceGeneration_] {
        if (generation == sliceGeneration_)
            RunSlice();
    });
}

void RecordingOpener::Cancel() {
    if (!replay_)
        return;
    EndReplay(false);
}

void RecordingOpener::EndReplay(bool completed) {
    std::unique_ptr<Replay> replay = std::move(replay_);
    ++sliceGeneration_;
    replay->Finish();
    replay.reset();
    if (progress_) {
        progress_->disconnect(this);
        progress_->close();
        progress_ = nullptr;
    }
    if (!completed)
        s_.reset();  // half a file would pass for the whole of it
    // A samples file's positions are kept to the millimetre: the figures worked out again from
    // them may differ in the last digit from those the set showed live, which its set file
    // holds with the coach's choices of valid repetitions.
    if (completed && replayKind_ == Kind::SamplesFile && !replayedRepetitionsFile_.isEmpty() &&
        s_.shownRepetitions)
        ShowWrittenFigures(replayedRepetitionsFile_, s_.shownRepetitions());
    replayedRepetitionsFile_.clear();
    emit opened(replayKind_, completed);
}

}  // namespace tavrix

#pragma once

// "Open...": brings a measurement back. A saved data file ("mazo01") resets the displays
// and takes the board's sampling time; the program's own samples file and a raw capture of
// the board's stream are replayed through the analysis, so the values list, both graphs
// and the speed bar show the set again as they showed it live.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/acquisition_session.h"
#include "engine/analysis.h"
#include "engine/insight.h"
#include "engine/model.h"
#include "engine/repetitions_reader.h"
#include "engine/text_format.h"
#include "interfaces/live_views.h"
#include "interfaces/prompts.h"

class QWidget;

namespace tavrix {

struct RecordingOpenerServices {
    // Replays the file; its link gives the board's scales, the file the link kind.
    AcquisitionSession& session;
    std::int32_t& deviceSamplingTime;
    const TestParameters& test;
    AnalysisDisplay& display;
    LiveTimeGraph& graph;
    Prompts& prompts;
    TextLocale locale;
    std::function<void()> reset;      // resets the acquisition data and displays
    std::function<QString()> folder;  // where the dialog opens
    QWidget* progressParent = nullptr;
    // Shows the athlete, load and exercise a reopened repetitions file names, and its path.
    std::function<void(const QString& caption, const QString& path)> showOpenedSet{};
    // Where a repetitions file's rows go when not to `display`: the values list and the
    // repetition graph alone, since the file holds no samples to work figures out from.
    AnalysisDisplay* rowsOnly = nullptr;
    // The repetitions file just laid out, for what names the set shown (a save proposes
    // its athlete, load, date and place).
    std::function<void(const RepetitionsFile& file, const QString& path)> openedRepetitions{};
    // The figures of a reopened set as its set file holds them, for the set panel and the
    // cut-off mark.
    std::function<void(const std::vector<SetRow>& rows)> showSetFigures{};
    // The load (kg) a reopened set's powers are worked out with and its set file's masses are
    // split against, until `opened`: the set's own, from its repetitions file.
    std::function<void(float loadKg)> replayLoad{};
    // The numbers of the repetitions the set shows now: a replayed samples file takes its
    // set file's figures only when they describe the same repetitions.
    std::function<std::vector<std::int32_t>()> shownRepetitions{};
    // The set file whose figures `showSetFigures` was just given: the coach's choices of the
    // repetitions that count go back into it.
    std::function<void(const QString& setPath)> setFileShown{};
};

// A samples file or a capture is replayed in slices of a few milliseconds from the event
// loop, so the window redraws and its menus open meanwhile; a window-modal bar with Cancel
// shows how far it has come and keeps clicks off the main window until it ends. A file that
// takes less than one slice is open when OpenFile returns.
class RecordingOpener : public QObject {
    Q_OBJECT

  public:
    enum class Kind {
        None,
        DataFile,
        SamplesFile,
        SerialCapture,
        HidCapture,
        RepetitionsFile,
        SetFile
    };

    explicit RecordingOpener(RecordingOpenerServices services, QObject* parent = nullptr);
    ~RecordingOpener() override;

    // Asks for a file and opens it; a cancelled dialog changes nothing.
    Kind OpenRecording();
    // Opens the file as the kind Recognise finds. A file of no known kind is refused with
    // " File non compatibile!" and leaves the current set as it was; None then, and when the
    // file could not be read at all. Otherwise the kind, and `opened` is signalled once the
    // file is in, which may be after the return (Busy() until then).
    Kind OpenFile(const QString& path);

    // A replay is running in slices.
    bool Busy() const { return replay_ != nullptr; }
    // Stops a running replay: the displays are reset, as if the file had never been opened,
    // and `opened` is signalled with completed false.
    void Cancel();
    // The longest a slice may run before the event loop is given its turn (the first slice
    // of an open included); 0 gives it after every batch.
    void SetSliceBudgetMs(int ms) { sliceBudgetMs_ = ms; }

    // What a file holds, from its first bytes and its name: the program's signatures first
    // (samples file, saved data file, repetitions file, set file), then the raw captures by their
    // extension
    // (".bin" the serial stream, ".hid" the USB reports). Anything else, an empty file included, is
    // None: guessing would replay another program's bytes as a set.
    static Kind Recognise(const QString& path, const QByteArray& start, qint64 size);

    // Samples between two looks at the clock of a slice.
    static constexpr std::uint64_t kSamplesPerBreath = 4096;

  signals:
    // The file opened has been taken in full (completed), or its replay cancelled.
    void opened(tavrix::RecordingOpener::Kind kind, bool completed);

  private:
    class Replay;
    class OpenProgress;
    class SamplesReplay;
    class CaptureReplay;

    Kind OpenDataFile(const QString& path);
    Kind OpenRepetitionsFile(const QString& path);
    // The figures of the set file beside `repetitionsPath` to the set panel; with `replayed`,
    // only when the file holds exactly those repetitions.
    void ShowWrittenFigures(const QString& repetitionsPath,
                            std::optional<std::vector<std::int32_t>> replayed);
    // A samples file's load and the caption that says where it comes from; the repetitions
    // file of its set, when it is beside it.
    std::optional<RepetitionsFile> TakeSamplesFileLoad(const QString& path);
    Kind OpenSamplesFile(const QString& path);
    Kind OpenCapture(const QString& path, Kind kind);
    // Runs the replay for one slice; schedules the next or ends it.
    void RunSlice();
    void EndReplay(bool completed);
    Kind Begin(std::unique_ptr<Replay> replay, Kind kind);

    RecordingOpenerServices s_;
    std::unique_ptr<Replay> replay_;
    QPointer<QDialog> progress_;  // the bar of a replay that runs past its first slice
    Kind replayKind_ = Kind::None;
    QString replayedRepetitionsFile_;  // beside the samples file being replayed, if any
    std::int32_t samplesFirst_ = 1;    // the repetition the samples file replayed begins with
    int sliceBudgetMs_ = 25;
    std::uint64_t sliceGeneration_ = 0;  // a slice scheduled for a replay since ended runs not
};

}  // namespace tavrix

#pragma once

// Writes the samples file and the repetitions file of the acquisition. With an empty name
// they go to the athlete's folder under their default names, without asking: a recorded set
// never ends without both of its files. Every failure is shown with its reason.
//
// Files are written on a worker thread from a copy of the set (StoppedSet), taken on the
// user-interface thread when the write is asked for, or at the stop for the set a stop ends:
// nothing done afterwards (a reset, the next start, another file opened, a new set-up)
// reaches a file being written, and an hour's samples file does not hold up the window.
// Writes run one at a time in the order asked; Busy() tells whether any is left, and
// `idle` is signalled when the last has ended and its failures have been shown.

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/analysis.h"
#include "engine/insight.h"
#include "engine/model.h"
#include "files/setup_state.h"
#include "interfaces/acquisition_views.h"
#include "interfaces/prompts.h"

namespace tavrix {

// Shown without blocking while a set's files are written; values from 0 to the maximum.
class ProgressWindow {
  public:
    virtual ~ProgressWindow() = default;
    virtual void ShowProgress() = 0;
    virtual void SetMaximum(int maximum) = 0;
    virtual void SetValue(int value) = 0;
    virtual void CloseProgress() = 0;
};

// Whose set the values list shows and when it was done: the set-up's at a stop, a reopened
// repetitions file's own. A save of what is shown names them, not the set-up in force.
struct ShownSetIdentity {
    std::string athlete;
    std::string exercise;
    float loadKg = 0;
    QDateTime when;
    QString folder;    // where a save is proposed
    QString fileName;  // the repetitions file's name to propose; empty for the default
};

// Everything a set's files hold, copied at one moment. The samples share the session's
// memory (no sample is copied); the rest is small.
struct StoppedSet {
    SampleStore samples;
    std::int32_t firstRecordedRepetition = 1;  // the repetition the samples begin with
    std::vector<ValueRow> rows;
    std::vector<RepetitionRecord> repetitions;
    TestParameters test;
    std::optional<SetTracker> set;  // the set's figures, when the program follows them
    std::string notes;              // the set-up's notes, Latin-1
    QDateTime when;                 // the set's time: the stop, or a reopened file's date
    QString folder;
};

class MeasurementFilesWriter : public QObject, public MeasurementFiles {
    Q_OBJECT

  public:
    using RowSource = std::function<std::vector<ValueRow>()>;
    using Now = std::function<QDateTime()>;

    MeasurementFilesWriter(const AcquisitionState& state, const TestParameters& test,
                           const SetupState& setup, RowSource rows, Prompts& prompts,
                           QLocale locale = QLocale(), Now now = {});
    // Waits for the writes still running: a set is never lost to the program's end.
    ~MeasurementFilesWriter() override;

    // The set that has just stopped, copied now; SaveStoppedSet writes this copy.
    void SetStopped() override;
    void SaveStoppedSet(std::function<void()> finished) override;
    void DataReset() override { ShowSet(std::nullopt); }
    // What is shown now, copied now and written on the worker.
    void WriteSamplesFile(const QString& fileName);
    void WriteRepetitionsFile(const QString& fileName);
    // Whether the samples file would hold any sample; when not, says so and that DATA STORAGE
    // keeps them, so "Save full file as..." never leaves a file of headers alone unexplained.
    bool SamplesToSave();

    // The values list shows a set that is not the stop's: a reopened file's, or nothing
    // (nullopt after a reset or a start), when the set-up in force names the next save.
    void ShowSet(std::optional<ShownSetIdentity> identity);
    const std::optional<ShownSetIdentity>& ShownSet() const { return shown_; }
    // The stopped set was not recorded: nothing of it is written until "Save file As...".
    bool StoppedSetUnsaved() const { return stoppedUnsaved_; }

    // Where files without a name go: the athlete's folder, or the program folder before a
    // set-up names an athlete; a shown set's own folder.
    QString DefaultFolder() const;
    QString DefaultSamplesPath() const;
    QString DefaultRepetitionsPath() const;
    void SetProgressWindow(ProgressWindow* window) { progress_ = window; }
    // With a set attached, the repetitions file written at the end of a recording (the one
    // without a name) has the set file beside it, carrying the set-up's notes.
    void SetTrainingSet(const SetTracker* set) { set_ = set; }
    static QString SetFilePathFor(const QString& repetitionsPath);

    bool Busy() const { return pending_ > 0; }
    // Blocks until every write asked for has ended and shows their outcome; for the end of
    // the program and for tests.
    void WaitForWrites();

    // The path of the last file written, empty when none.
    QString lastWritten() const { return lastWritten_; }

  signals:
    // The stopped set shown has not been written (DATA STORAGE was off), or no longer stands
    // so: saved with "Save file As...", or gone with a reset, a start or another file.
    void stoppedSetUnsavedChanged(bool unsaved);
    // A file has been written in full under its name.
    void fileWritten(const QString& path);
    // No write is left.
    void idle();

  private:
    struct Job;
    struct Outcome {
        std::vector<QString> written;
        std::vector<QString> errors;
    };

    StoppedSet Capture() const;
    QDateTime SetTime() const;
    QString DefaultSamplesPathFor(const QDateTime& when, const QString& folder) const;
    QString DefaultRepetitionsPathFor(const std::string& exercise, const QDateTime& when,
                                      const QString& folder) const;
    void Queue(std::shared_ptr<Job> job);
    void SetStoppedUnsaved(bool unsaved);
    void Deliver();
    void ShowProgress();

    const AcquisitionState& state_;
    const TestParameters& test_;
    const SetupState& setup_;
    RowSource rows_;
    Prompts& prompts_;
    QLocale locale_;
    Now now_;
    QString lastWritten_;
    ProgressWindow* progress_ = nullptr;
    const SetTracker* set_ = nullptr;

    std::optional<ShownSetIdentity> shown_;
    std::shared_ptr<const StoppedSet> stopped_;
    bool stoppedUnsaved_ = false;

    QThreadPool pool_;  // one thread: the writes keep their order
    int pending_ = 0;
    QTimer progressTimer_;
    std::shared_ptr<std::atomic<std::uint64_t>> samplesDone_;
    std::uint64_t samplesTotal_ = 0;
    std::mutex outcomesMutex_;
    std::vector<Outcome> outcomes_;
};

}  // namespace tavrix

/*
 * Writes a set's samples, repetitions and set files on a single pooled worker thread, from
 * StoppedSet copies taken on the window's thread. SetStopped captures the stopped set.
 * SaveStoppedSet, WriteSamplesFile and WriteRepetitionsFile each build a Job holding the paths to
 * write and hand it to Queue. The worker stores an Outcome under outcomesMutex_ and queues Deliver
 * back on the writer's thread. Deliver counts pending_ down, announces written paths, shows
 * errors, and closes the bar and emits idle once nothing is left. Default names come from the
 * shown set's identity when there is one, otherwise from the set-up in force.
 */
#include "files/measurement_files.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QScopeGuard>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "engine/csv_files.h"
#include "engine/set_file.h"
#include "files/text_locale.h"

namespace tavrix {

namespace {

// A default name is built from the locale's date and time words and the exercise: anything
// that would make it a path elsewhere becomes a blank, and what the FAT and exFAT file systems
// of USB sticks refuse (the time separator ":" above all) a "-".
QString SafeFileName(QString name) {
    static const QString kRefusedOnSticks = QStringLiteral(":*?\"<>|");
    for (QChar& c : name) {
        // Slashes and control characters become blanks, so the name cannot add a folder level. For
        // example, "a/b:c" becomes "a b-c".
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            c = QLatin1Char(' ');
        else if (kRefusedOnSticks.contains(c))
            c = QLatin1Char('-');
    }
    return name;
}

const QString kNoSamplesRecorded = QStringLiteral(
    "No samples were recorded during this set, so there is no full file to save. "
    "The samples are kept only while DATA STORAGE is on (RECORD): switch it on "
    "before the next acquisition.");

// A bar for a write the user could otherwise take for a hang; a few seconds of samples are
// written before it could be seen.
constexpr std::uint64_t kSamplesWorthABar = 200000;
// The bar runs from 0 to 1000, so it moves in tenths of a percent, and the timer looks at the
// count every 100 ms.
constexpr int kProgressSteps = 1000;
constexpr int kProgressLookMs = 100;

// The writer gives way to the window's thread when both want the processor: the window's
// frames come on time, and the write takes a little longer on a busy machine.
void YieldToTheWindow() {
#ifdef __linux__
    // On Linux, setpriority with a thread id lowers only this worker thread. On other systems
    // nothing is done.
    constexpr int kNiceness = 10;
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kNiceness);
#endif
}

}  // namespace

// One write asked for: the copy it is written from and where each file goes (an empty path:
// not this file).
struct MeasurementFilesWriter::Job {
    std::shared_ptr<const StoppedSet> set;
    QString samplesPath;
    QString repetitionsPath;
    // Also write the set file beside the repetitions file, provided the copy carries a SetTracker.
    bool withSetFile = false;
    TextLocale locale;
};

MeasurementFilesWriter::MeasurementFilesWriter(const AcquisitionState& state,
                                               const TestParameters& test, const SetupState& setup,
                                               RowSource rows, Prompts& prompts, QLocale locale,
                                               Now now)
    : state_(state),
      test_(test),
      setup_(setup),
      rows_(std::move(rows)),
      prompts_(prompts),
      locale_(std::move(locale)),
      now_(now ? std::move(now) : Now([] { return QDateTime::currentDateTime(); })),
      samplesDone_(std::make_shared<std::atomic<std::uint64_t>>(0)) {
    // One thread, so jobs run one after another in the order Queue received them.
    pool_.setMaxThreadCount(1);
    // A thread kept for the next set: a stop does not wait for one to be made.
    pool_.setExpiryTimeout(-1);
    progressTimer_.setInterval(kProgressLookMs);
    connect(&progressTimer_, &QTimer::timeout, this, &MeasurementFilesWriter::ShowProgress);
}

MeasurementFilesWriter::~MeasurementFilesWriter() {
    // Worker lambdas use `this`, so the writer must outlive every job started.
    pool_.waitForDone();
}

QString MeasurementFilesWriter::DefaultFolder() const {
    // Order of choice: a shown set's own folder, then the athlete's folder, then the program
    // folder.
    if (shown_ && !shown_->folder.isEmpty())
        return shown_->folder;
    return setup_.AthleteDir.isEmpty() ? setup_.programFolder : setup_.AthleteDir;
}

QDateTime MeasurementFilesWriter::SetTime() const {
    // A shown set keeps its own time. Otherwise each call takes the clock anew.
    return shown_ && shown_->when.isValid() ? shown_->when : now_();
}

QString MeasurementFilesWriter::DefaultSamplesPathFor(const QDateTime& when,
                                                      const QString& folder) const {
    const std::string name = DefaultSamplesFileName(DateTimeFrom(when), TextLocaleFrom(locale_));
    // The engine builds 8-bit names, hence fromLatin1.
    return folder + QLatin1Char('/') + SafeFileName(QString::fromLatin1(name));
}

QString MeasurementFilesWriter::DefaultRepetitionsPathFor(const std::string& exercise,
                                                          const QDateTime& when,
                                                          const QString& folder) const {
    const std::string name =
        DefaultRepetitionsFileName(exercise, DateTimeFrom(when), TextLocaleFrom(locale_));
    return folder + QLatin1Char('/') + SafeFileName(QString::fromLatin1(name));
}

QString MeasurementFilesWriter::DefaultSamplesPath() const {
    return DefaultSamplesPathFor(SetTime(), DefaultFolder());
}

QString MeasurementFilesWriter::DefaultRepetitionsPath() const {
    // A reopened file's own name is proposed as it stands, in that set's folder.
    if (shown_ && !shown_->fileName.isEmpty())
        return DefaultFolder() + QLatin1Char('/') + shown_->fileName;
    return DefaultRepetitionsPathFor(shown_ ? shown_->exercise : test_.ExerciseId, SetTime(),
                                     DefaultFolder());
}

void MeasurementFilesWriter::ShowSet(std::optional<ShownSetIdentity> identity) {
    shown_ = std::move(identity);
    SetStoppedUnsaved(false);
}

void MeasurementFilesWriter::SetStoppedUnsaved(bool unsaved) {
    // Emits only on a real change, so repeated calls with the same value stay silent.
    if (unsaved == stoppedUnsaved_)
        return;
    stoppedUnsaved_ = unsaved;
    emit stoppedSetUnsavedChanged(unsaved);
}

StoppedSet MeasurementFilesWriter::Capture() const {
    StoppedSet set;
    set.samples = state_.Samples.Snapshot();
    set.firstRecordedRepetition = state_.FirstRecordedRepetition;
    if (rows_)
        set.rows = rows_();
    set.repetitions = state_.Repetitions;
    set.test = test_;
    if (set_ != nullptr)
        set.set = *set_;
    set.notes = Latin1(setup_.Notes);
    set.when = SetTime();
    set.folder = DefaultFolder();
    // A shown set's identity overrides the set-up's athlete, exercise and load, so saving a
    // reopened file names that set.
    if (shown_) {
        set.test.AthleteName = shown_->athlete;
        set.test.ExerciseId = shown_->exercise;
        set.test.LoadKg = shown_->loadKg;
    }
    return set;
}

void MeasurementFilesWriter::SetStopped() {
    // Cleared first so Capture takes the set-up's names, the current time and the set-up's folder.
    // The identity is then rebuilt from that copy, with an empty fileName so the default name is
    // proposed.
    shown_.reset();  // the set that stopped is the set-up's, done now
    auto set = std::make_shared<StoppedSet>(Capture());
    shown_ = ShownSetIdentity{
        set->test.AthleteName, set->test.ExerciseId, set->test.LoadKg, set->when, set->folder, {}};
    stopped_ = std::move(set);
    // With recording off, nothing is written until the user saves explicitly.
    SetStoppedUnsaved(!state_.MemoOn);
}

void MeasurementFilesWriter::SaveStoppedSet(std::function<void()> finished) {
    // The files are written from the copy on the writer's thread: control may go on at once,
    // and the next set may start while they are written.
    const auto goOn = qScopeGuard([&finished] { finished(); });
    if (!stopped_)
        return;
    auto job = std::make_shared<Job>();
    job->set = stopped_;
    // Paths come from the copy's time and folder, so a later ShowSet cannot change where this set
    // goes.
    job->samplesPath = DefaultSamplesPathFor(stopped_->when, stopped_->folder);
    job->repetitionsPath =
        DefaultRepetitionsPathFor(stopped_->test.ExerciseId, stopped_->when, stopped_->folder);
    job->withSetFile = true;
    SetStoppedUnsaved(false);
    Queue(std::move(job));
}

bool MeasurementFilesWriter::SamplesToSave() {
    if (!state_.Samples.empty())
        return true;
    prompts_.Message(kNoSamplesRecorded, MessageIcon::Exclamation);
    return false;
}

void MeasurementFilesWriter::WriteSamplesFile(const QString& fileName) {
    auto job = std::make_shared<Job>();
    auto set = std::make_shared<StoppedSet>(Capture());
    // The default path uses the same copy's time and folder as the data written.
    job->samplesPath =
        fileName.isEmpty() ? DefaultSamplesPathFor(set->when, set->folder) : fileName;
    job->set = std::move(set);
    Queue(std::move(job));
}

void MeasurementFilesWriter::WriteRepetitionsFile(const QString& fileName) {
    auto job = std::make_shared<Job>();
    auto set = std::make_shared<StoppedSet>(Capture());
    // With the samples dropped and no samples path, Queue counts none of this job towards the bar.
    set->samples = SampleStore();  // the repetitions file needs none of them
    job->repetitionsPath =
        fileName.isEmpty() ? DefaultRepetitionsPathFor(set->test.ExerciseId, set->when, set->folder)
                           : fileName;
    // Only a default-named write brings the set file along; a name the user chose gets the
    // repetitions file alone.
    job->withSetFile = fileName.isEmpty();
    job->set = std::move(set);
    SetStoppedUnsaved(false);
    Queue(std::move(job));
}

void MeasurementFilesWriter::Queue(std::shared_ptr<Job> job) {
    // The locale is taken here on the window's thread, so the worker never reads locale_.
    job->locale = TextLocaleFrom(locale_);
    ++pending_;
    if (!job->samplesPath.isEmpty()) {
        // The total adds up every queued samples file. For example, two queued jobs of 120000
        // samples each: the first stays below 200000, the second raises the total to 240000 and
        // shows the bar.
        samplesTotal_ += job->set->samples.size();
        if (progress_ != nullptr && samplesTotal_ >= kSamplesWorthABar &&
            !progressTimer_.isActive()) {
            progress_->SetMaximum(kProgressSteps);
            progress_->ShowProgress();
            progressTimer_.start();
        }
    }
    std::shared_ptr<std::atomic<std::uint64_t>> done = samplesDone_;
    // The job and the counter are held by their own shared pointers. `this` is only reached for
    // outcomes and for queueing Deliver.
    pool_.start([this, job, done] {
        YieldToTheWindow();
        Outcome outcome;
        auto fail = [&](const std::string& error) {
            outcome.errors.push_back(QString::fromLocal8Bit(error.c_str()));
        };
        const StoppedSet& set = *job->set;
        std::string error;
        if (!job->samplesPath.isEmpty()) {
            // A folder that cannot be made shows up as the save's own error.
            QDir().mkpath(QFileInfo(job->samplesPath).absolutePath());
            std::size_t reported = 0;
            const bool saved = SaveSamplesCsv(
                PathBytes(job->samplesPath), set.samples, job->locale, &error,
                [&](std::size_t written) {
                    // The callback passes the count written so far, so only the difference is
                    // added. For example, reports of 5000 and then 12000 add 5000 and then 7000.
                    done->fetch_add(written - reported);
                    reported = written;
                },
                set.firstRecordedRepetition);
            // The rest is added even after a failure, so the done count always reaches this file's
            // full share of the total.
            done->fetch_add(set.samples.size() - reported);
            if (saved)
                outcome.written.push_back(job->samplesPath);
            else
                fail(error);
        }
        if (!job->repetitionsPath.isEmpty()) {
            QDir().mkpath(QFileInfo(job->repetitionsPath).absolutePath());
            if (SaveRepetitionsCsv(PathBytes(job->repetitionsPath), set.rows, set.repetitions,
                                   set.test, DateTimeFrom(set.when), job->locale, &error)) {
                outcome.written.push_back(job->repetitionsPath);
                // The set file is attempted only after its repetitions file has been saved.
                if (job->withSetFile && set.set) {
                    const QString setPath = SetFilePathFor(job->repetitionsPath);
                    if (SaveSetCsv(PathBytes(setPath), *set.set, set.notes, job->locale, &error))
                        outcome.written.push_back(setPath);
                    else
                        fail(error);
                }
            } else {
                fail(error);
            }
        }
        {
            std::lock_guard lock(outcomesMutex_);
            outcomes_.push_back(std::move(outcome));
        }
        // Deliver runs on the writer's own thread. One call may collect the outcomes of several
        // jobs.
        QMetaObject::invokeMethod(this, &MeasurementFilesWriter::Deliver, Qt::QueuedConnection);
    });
}

void MeasurementFilesWriter::Deliver() {
    std::vector<Outcome> outcomes;
    {
        std::lock_guard lock(outcomesMutex_);
        outcomes.swap(outcomes_);
    }
    // A queued call finds nothing when an earlier Deliver, or WaitForWrites, has already taken the
    // outcomes.
    if (outcomes.empty())
        return;
    pending_ -= static_cast<int>(outcomes.size());
    // Totals accumulate across queued jobs, so they are cleared only when none is pending.
    if (pending_ == 0) {
        progressTimer_.stop();
        if (progress_ != nullptr)
            progress_->CloseProgress();
        samplesTotal_ = 0;
        samplesDone_->store(0);
    }
    for (const Outcome& outcome : outcomes) {
        for (const QString& path : outcome.written) {
            // Paths are announced in job order, so lastWritten_ ends on the last file of the last
            // job.
            lastWritten_ = path;
            emit fileWritten(path);
        }
        for (const QString& error : outcome.errors)
            prompts_.Message(error, MessageIcon::Exclamation);
    }
    // idle comes after every error of the batch has been shown.
    if (pending_ == 0)
        emit idle();
}

void MeasurementFilesWriter::ShowProgress() {
    if (progress_ == nullptr || samplesTotal_ == 0)
        return;
    // The done count is clamped to the total. For example, 150000 done of 300000 sets the bar to
    // 500.
    const std::uint64_t done = std::min(samplesDone_->load(), samplesTotal_);
    progress_->SetValue(static_cast<int>(done * kProgressSteps / samplesTotal_));
}

void MeasurementFilesWriter::WaitForWrites() {
    // Waits for the pool, then collects the outcomes directly, without the event loop. The Deliver
    // calls still queued later find nothing to do.
    pool_.waitForDone();
    Deliver();
}

QString MeasurementFilesWriter::SetFilePathFor(const QString& repetitionsPath) {
    return PathFromBytes(tavrix::SetFilePathFor(PathBytes(repetitionsPath)));
}

}  // namespace tavrix

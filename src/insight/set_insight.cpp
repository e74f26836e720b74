/*
 * Assembles the training insight: the constructor builds the display, panel, cut-off mark and
 * feedback, passes the display's repetition events to the feedback and any added listeners through
 * a fan-out, and wires the four menu items to stored settings. Each acquisition start or reset
 * takes the test's stored cut-off, starts a fresh set and rereads the profile. The profile is read
 * on a worker thread and handed back through the application's event loop, where a request counter
 * drops late answers. Repetitions included or excluded by hand are written back into the shown
 * set's file.
 */
#include "insight/set_insight.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QThread>
#include <algorithm>

#include "engine/history.h"
#include "engine/load_velocity.h"
#include "engine/set_annotation.h"
#include "engine/set_file.h"
#include "engine/set_file_reader.h"
#include "files/setup_state.h"
#include "files/text_locale.h"
#include "graphs/kit/graph.h"
#include "graphs/values_table_model.h"
#include "history/threshold_store.h"
#include "insight/cut_off_marker.h"
#include "insight/insight_fan_out.h"
#include "insight/insight_feedback.h"
#include "insight/set_panel.h"
#include "insight/tones.h"
#include "ui_base/twips.h"

namespace tavrix {

namespace {

// Settings keys under which the panel's visibility, the tones switch and the propulsive choice
// outlive the program.
const QString kPanelKey = QStringLiteral("Insight/SetPanel");
const QString kTonesKey = QStringLiteral("Insight/Tones");
const QString kPropulsiveKey = QStringLiteral("Insight/PropulsiveOnPanel");

}  // namespace

SetInsight::SetInsight(const InsightGraphs& graphs, TestParameters& test, const SetupState& setup,
                       QSettings& settings, QMainWindow& main, const InsightMenuItems& items,
                       QWidget* client, ToneOutput* tones)
    : graphs_(graphs),
      test_(test),
      setup_(setup),
      settings_(settings),
      main_(main),
      cutoffs_(setup),
      ownTones_(tones ? nullptr : std::make_unique<AudioTones>()),
      display_(std::make_unique<InsightDisplay>(graphs.repetitions, test)),
      panel_(new SetPanel(client)),
      marker_(std::make_unique<CutOffMarker>(graphs.repetitionGraph)) {
    feedback_ =
        std::make_unique<InsightFeedback>(test_, *panel_, *marker_, tones ? *tones : *ownTones_);
    listeners_ = std::make_unique<InsightFanOut>();
    listeners_->Add(*feedback_);
    // The display reports to the fan-out, never to the feedback directly, so listeners added later
    // by AddListener hear the same events, after the feedback.
    display_->SetListener(listeners_.get());
    // The values list greys what does not count, and excludes or includes a repetition by
    // hand.
    feedback_->SetOnChange([this](const SetTracker& set) {
        // Indexed by repetition number minus one. For rows numbered 1, 2 and 4 with 2 not valid:
        // row 4 resizes to four entries filled with true, giving true, false, true, true; a number
        // with no row stays counted, and numbers below 1 are skipped.
        std::vector<bool> counted;
        for (const SetRow& r : set.Rows()) {
            if (r.number < 1)
                continue;
            const auto row = static_cast<std::size_t>(r.number - 1);
            if (counted.size() <= row)
                counted.resize(row + 1, true);
            counted[row] = r.valid;
        }
        graphs_.values.SetCounted(counted);
    });
    // The cut-off in force is the one stored for the current exercise, before any set starts.
    test_.VelocityLossCutoffPct = cutoffs_.CutoffFor(test_.ExerciseId);

    panelAction_ = items.panel;
    connect(panelAction_, &QAction::toggled, this, &SetInsight::ShowPanel);
    propulsiveAction_ = items.propulsive;
    connect(propulsiveAction_, &QAction::toggled, this, [this](bool on) {
        panel_->SetPropulsive(on);
        settings_.setValue(kPropulsiveKey, on);
    });
    // Checked after connecting so a stored true reaches the panel through the handler; a stored
    // false emits nothing, which matches the panel's default.
    propulsiveAction_->setChecked(settings_.value(kPropulsiveKey, false).toBool());

    cutoffAction_ = items.cutoff;
    connect(cutoffAction_, &QAction::triggered, this, &SetInsight::EditCutoff);
    tonesAction_ = items.tones;
    connect(tonesAction_, &QAction::toggled, this, [this](bool on) {
        feedback_->SetTonesOn(on);
        settings_.setValue(kTonesKey, on);
    });

    // Same for the tones: the feedback starts with them off, so only a stored true needs the
    // handler.
    tonesAction_->setChecked(settings_.value(kTonesKey, false).toBool());
    const bool shown = settings_.value(kPanelKey, false).toBool();
    // The panel is shown directly as well, because setChecked(false) on an unchecked action emits
    // no toggled signal and ShowPanel would not run.
    panelAction_->setChecked(shown);
    panel_->setVisible(shown);
}

SetInsight::~SetInsight() {
    // No reading thread may outlive this object; threads whose finished handler has not yet
    // removed them from the list are deleted here.
    WaitForProfile();
    qDeleteAll(loaders_);
}

void SetInsight::SetFileWritten(const QString& setFilePath) {
    shownSetFile_ = setFilePath;
    // The panel is handed the file before the profile is reread, so the coach can rate the set
    // while the reading runs.
    panel_->SetStoppedSet(setFilePath);
    LoadProfile();
}

void SetInsight::KeepChoicesInSetFile() {
    if (shownSetFile_.isEmpty())
        return;
    const std::string path = PathBytes(shownSetFile_);
    const auto file = ReadSetFile(path);
    if (!file)
        return;  // gone or replaced meanwhile: nothing of another set is overwritten
    std::string reason;
    // The set line is read before the save so the coach's annotation on it can be written back
    // once the CSV has been saved.
    const auto line = ReadSetFileLine(path, &reason);
    std::string error;
    if (!SaveSetCsv(path, display_->Set(), file->notes, TextLocaleFrom(QLocale()), &error)) {
        main_.statusBar()->showMessage(
            QStringLiteral("The choice could not be kept in %1: %2")
                .arg(QFileInfo(shownSetFile_).fileName(), QString::fromLocal8Bit(error.c_str())));
        return;
    }
    // The rating the coach gave the set stays on its set line.
    if (line)
        AnnotateSetFile(path, AnnotationOf(*line), &reason);
}

void SetInsight::LoadProfile() {
    const QString folder = setup_.AthleteDir;
    const QString exercise = QString::fromLatin1(test_.ExerciseId.c_str());
    // Every call takes a new number, even one that returns early, so any reading still under way
    // is made stale.
    const int request = ++profileRequest_;
    if (folder.isEmpty() || exercise.isEmpty()) {
        panel_->SetProfile(std::nullopt);
        return;
    }
    // Everything the thread needs is copied here: the worker touches no member, and the folder,
    // exercise and threshold are fixed at request time.
    const std::optional<double> threshold = ThresholdStore(settings_).For(folder, exercise).value;
    const std::string path = PathBytes(folder);
    const std::string name = test_.ExerciseId;
    QPointer<SetInsight> self(this);
    // A folder of hundreds of files is read beside the live path, never on its thread.
    QThread* thread = QThread::create([self, request, path, name, threshold] {
        History history;
        std::optional<ExerciseProfile> profile;
        if (ReadHistoryFolder(path, &history, nullptr)) {
            // A profile without a fit is treated as no profile, so the panel shows none.
            ExerciseProfile p = ProfileOf(name, history.sets, threshold);
            if (p.fit)
                profile = std::move(p);
        }
        // Queued to the application object, the answer runs on the user-interface thread; the
        // guarded pointer and the request number drop it if this object is gone or a newer request
        // was made.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, request, profile] {
                if (!self || request != self->profileRequest_)
                    return;
                self->panel_->SetProfile(profile);
                emit self->ProfileLoaded();
            },
            Qt::QueuedConnection);
    });
    // Each finished thread removes itself from the list and is deleted later, on the
    // user-interface thread.
    connect(thread, &QThread::finished, this, [this, thread] {
        std::erase(loaders_, thread);
        thread->deleteLater();
    });
    loaders_.push_back(thread);
    thread->start(QThread::LowPriority);
}

void SetInsight::WaitForProfile() {
    for (QThread* thread : loaders_)
        thread->wait();
}

void SetInsight::AddListener(InsightListener& listener) {
    listeners_->Add(listener);
}

void SetInsight::FitToMainWindow(double mainInnerWidthTwips, double mainInnerHeightTwips) {
    // The panel's rectangle is worked out in twips and turned into pixels at the panel's own
    // scale; raising keeps it above the graph window it covers.
    const TwipsScale scale = TwipsScale::For(panel_);
    const QRectF r = SetPanel::PanelRect(mainInnerWidthTwips, mainInnerHeightTwips);
    panel_->setGeometry(scale.ToPixels(r.left(), r.top(), r.width(), r.height()));
    panel_->raise();
}

void SetInsight::ShowPanel(bool shown) {
    panel_->setVisible(shown);
    if (shown)
        panel_->raise();
    settings_.setValue(kPanelKey, shown);
}

void SetInsight::AcquisitionStarting() {
    // A new set has no file yet, so choices made by hand are not written into the previous set's
    // file.
    shownSetFile_.clear();
    // The cut-off is taken again because the exercise may have changed since the constructor or
    // the last start.
    test_.VelocityLossCutoffPct = cutoffs_.CutoffFor(test_.ExerciseId);
    display_->StartSet();
    // The athlete or the exercise may have changed since the last set.
    LoadProfile();
}

void SetInsight::ToggleCounted(std::int32_t number) {
    // An unknown number does nothing; a known one flips its validity and the change is written to
    // the file, if the set shown has one.
    if (const SetRow* row = display_->Set().Find(number)) {
        display_->DecideByHand(number, !row->valid);
        KeepChoicesInSetFile();
    }
}

void SetInsight::AcquisitionDataReset() {
    // The graph window is reset first, then the panel and the mark through a fresh start.
    graphs_.resets.AcquisitionDataReset();
    AcquisitionStarting();
}

void SetInsight::BeginReplay() {
    // The panel empties with the reset that only a file taken makes: a cancelled dialog or a
    // refused file leaves it as it was.
    feedback_->SetQuiet(true);
}

void SetInsight::EndReplay() {
    feedback_->SetQuiet(false);
}

void SetInsight::EditCutoff() {
    auto* dialog = new QInputDialog(&main_);
    // The dialog deletes itself when closed; open() returns at once, so the stored value is
    // applied only through the signal handler below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("CutoffDialog"));
    dialog->setWindowTitle(QStringLiteral("Velocity Loss Cut-off"));
    const QString test = test_.ExerciseId.empty() ? QStringLiteral("this test")
                                                  : QString::fromLatin1(test_.ExerciseId.c_str());
    dialog->setLabelText(
        QStringLiteral("Velocity loss at which the set should end, for %1 (%, 0 for none):")
            .arg(test));
    dialog->setInputMode(QInputDialog::DoubleInput);
    // 0 means no cut-off, 100 is the ceiling, and values are entered to one decimal.
    dialog->setDoubleRange(0, 100);
    dialog->setDoubleDecimals(1);
    // The test's own stored cut-off: the one in force may still be the previous test's, until
    // the next start takes the set-up's.
    dialog->setDoubleValue(cutoffs_.CutoffFor(test_.ExerciseId));
    connect(dialog, &QInputDialog::doubleValueSelected, this,
            [this, exercise = test_.ExerciseId](double pct) {
                // Stored for the test the dialog named, whatever set-up came meanwhile.
                if (cutoffs_.SetCutoff(exercise, static_cast<float>(pct)) &&
                    test_.ExerciseId == exercise)
                    test_.VelocityLossCutoffPct = static_cast<float>(pct);
            });
    dialog->open();
}

}  // namespace tavrix

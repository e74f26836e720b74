#pragma once

// The training insight put together in the program: the display the analysis talks to, the
// set panel over the time graph's place, the cut-off mark, the sounds, and their menu items
// ("Set Panel" under Show; the cut-off of the test and the tones under Settings).

#include <QObject>
#include <QSettings>
#include <memory>
#include <vector>

#include "engine/insight.h"
#include "files/cutoff_store.h"
#include "interfaces/acquisition_views.h"

class QAction;
class QMainWindow;
class QThread;

namespace tavrix::kit {
class Graph;
}

namespace tavrix {

class ValuesTableModel;
class SetPanel;
class CutOffMarker;
class ToneOutput;
class InsightFeedback;
class InsightFanOut;

// It stands between acquisition control and the graph window too: the reset that only a
// start whose board took "$F" makes empties the panel with the list, never one refused before.
// Where the set insight shows on the graph window, through what that window offers others.
struct InsightGraphs {
    AnalysisDisplay& repetitions;  // each repetition, passed on once the set's figures have it
    AcquisitionDisplays& resets;   // reset before the panel and the mark
    kit::Graph& repetitionGraph;   // carries the cut-off mark
    ValuesTableModel& values;      // greys the repetitions that do not count
};

// The main window's menu items the set insight carries out.
struct InsightMenuItems {
    QAction* panel = nullptr;       // Show > "Set Panel", checkable
    QAction* propulsive = nullptr;  // Show > "Propulsive Velocity on the Panel", checkable
    QAction* cutoff = nullptr;      // Settings > "Velocity Loss Cut-off..."
    QAction* tones = nullptr;       // Settings > "Tone per Repetition", checkable
};

class SetInsight : public QObject, public AcquisitionDisplays {
    Q_OBJECT

  public:
    // tones: where the sounds go; null plays them on the sound device. The panel is a child
    // of `client`; messages go to the main window's status bar, and `items` are its menu items
    // this carries out.
    SetInsight(const InsightGraphs& graphs, TestParameters& test, const SetupState& setup,
               QSettings& settings, QMainWindow& main, const InsightMenuItems& items,
               QWidget* client, ToneOutput* tones);
    ~SetInsight() override;

    // What the analysis talks to instead of the graph window.
    InsightDisplay& Display() { return *display_; }
    const SetTracker& Set() const { return display_->Set(); }
    SetPanel& Panel() { return *panel_; }
    CutOffMarker& Marker() { return *marker_; }
    // Someone else who follows the set's repetitions, after the panel; it must outlive this.
    void AddListener(InsightListener& listener);

    // Over the time graph's place, from the main window's inner size in twips.
    void FitToMainWindow(double mainInnerWidthTwips, double mainInnerHeightTwips);

    // An acquisition starts or the displays are reset: the cut-off of the current test is
    // taken and the panel and the mark are emptied.
    void AcquisitionStarting();
    // The graph window's reset, then the panel's and the mark's.
    void AcquisitionDataReset() override;
    // A recording is being reopened: it fills the panel silently.
    void BeginReplay();
    void EndReplay();

    QAction* PanelAction() const { return panelAction_; }
    QAction* CutoffAction() const { return cutoffAction_; }
    QAction* TonesAction() const { return tonesAction_; }
    QAction* PropulsiveAction() const { return propulsiveAction_; }

    // Asks for the cut-off of the current test and stores it.
    void EditCutoff();
    // The coach excludes repetition `number` from the set's figures, or includes it again
    // (the values list's X or its menu).
    void ToggleCounted(std::int32_t number);

    // The set just stopped was written with its set file: the panel offers to type and rate
    // it, and today's profile is read again with it.
    void SetFileWritten(const QString& setFilePath);
    // The set shown comes from this set file (a set reopened): the coach's choices of the
    // repetitions that count are kept in it from now on, as in the file of a set just stopped.
    void SetFileShown(const QString& setFilePath) { shownSetFile_ = setFilePath; }
    // Reads today's profile of the athlete in the exercise off the user-interface thread and
    // gives it to the panel when read. The profile of an earlier request that comes late is
    // dropped.
    void LoadProfile();
    // Waits for the readings under way (tests, shutdown).
    void WaitForProfile();

  signals:
    void ProfileLoaded();

  private:
    void ShowPanel(bool shown);
    // Writes the set's validity choices into the set file of the set shown, if it has one,
    // keeping its notes and the coach's rating of the set.
    void KeepChoicesInSetFile();

    InsightGraphs graphs_;
    TestParameters& test_;
    const SetupState& setup_;
    QSettings& settings_;
    QMainWindow& main_;
    CutoffStore cutoffs_;
    std::unique_ptr<ToneOutput> ownTones_;
    std::unique_ptr<InsightDisplay> display_;
    SetPanel* panel_;
    std::unique_ptr<CutOffMarker> marker_;
    std::unique_ptr<InsightFeedback> feedback_;
    std::unique_ptr<InsightFanOut> listeners_;
    QAction* panelAction_ = nullptr;
    QAction* cutoffAction_ = nullptr;
    QAction* tonesAction_ = nullptr;
    QAction* propulsiveAction_ = nullptr;
    std::vector<QThread*> loaders_;  // readings of the profile under way
    int profileRequest_ = 0;
    QString shownSetFile_;  // the set file of the set shown, once it has one
};

}  // namespace tavrix

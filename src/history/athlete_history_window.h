#pragma once

// The athlete history window: every set of an athlete's repetitions files in a table, the trend
// of the best velocities, the load-velocity profile of each exercise with its estimated maximum
// and the load for a target velocity, and the readiness at a warm-up load. It reads the folder;
// the files it could not take are listed with the reason. The only files it writes are a set's
// set file, when the coach types or rates the set, and the athlete's thresholds.

#include <QString>
#include <QWidget>
#include <vector>

#include "engine/history.h"
#include "engine/load_velocity.h"
#include "engine/readiness.h"
#include "history/threshold_store.h"
#include "log/log_store.h"

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSettings;
class QTableWidget;
class QTabWidget;

namespace tavrix {

class Prompts;
class SetRatingEditor;
class TrainingLog;

class AthleteHistoryWindow : public QWidget {
    Q_OBJECT

  public:
    // `programFolder` holds the team folders, each holding its athletes' folders.
    AthleteHistoryWindow(QString programFolder, QSettings& settings, Prompts& prompts,
                         QWidget* parent = nullptr);

    // Chooses the athlete of that folder in the lists and reads it.
    void ShowAthlete(const QString& athleteFolder);
    // Reads the folder again (files saved since).
    void Reload();
    // Offers the training log as the source of the sets, across teams and athletes and
    // stations; `useIt` chooses it at once (a club's log holds more than this computer's
    // folders). The log answers from its own thread; the window fills when it does.
    void SetLog(TrainingLog* log, bool useIt);
    bool ReadsLog() const;

    const History& history() const { return history_; }
    // The sets the filters let through, newest first.
    const std::vector<SetSummary>& shownSets() const { return shown_; }
    const ExerciseProfile& shownProfile() const { return profile_; }
    const Threshold& thresholdInForce() const { return threshold_; }
    const std::vector<ReadinessSession>& readiness() const { return readiness_; }
    QString folder() const { return folder_; }

    // Ask for a file name, then write it.
    void ExportTable();
    void ExportPlot();

  private:
    void ReadSelectedAthlete();
    void TakeLogAthletes(const std::vector<TeamAthlete>& athletes, const QString& error);
    void TakeLogHistory(const QString& team, const QString& athlete, const History& history,
                        const QString& error);
    // Shows the sets read from a folder or the log; `error` when they could not be read.
    void ShowHistory(const QString& source, const History& history, const QString& error);
    void BuildControls();
    void FillTeams(const QString& selectTeam);
    void FillAthletes(const QString& selectAthlete);
    void ReadFolder(const QString& folder);
    void ApplyFilters();
    void FillTable();
    void DrawTrend();
    void FillProfileExercises();
    void DrawProfile();
    void FillSessions();
    void ThresholdEdited(double value);
    void ThresholdDefault();
    void ShowTarget();
    void FillReadinessLoads();
    void DrawReadiness();
    void ShowSelectedRating();
    void SaveRating(const SetAnnotation& annotation);
    QString ProfileExercise() const;
    bool ForAthlete() const;

    QString programFolder_;
    ThresholdStore thresholds_;
    Prompts& prompts_;
    QString folder_;
    History history_;
    std::vector<SetSummary> shown_;
    ExerciseProfile profile_;
    Threshold threshold_;
    QString scopeExercise_;  // the exercise the threshold scope was last chosen for
    std::vector<ReadinessSession> readiness_;
    bool filling_ = false;
    TrainingLog* log_ = nullptr;
    std::vector<TeamAthlete> logAthletes_;

    QComboBox* cmbTeam;
    QComboBox* cmbAthlete;
    QLabel* lblFolder;
    QCheckBox* chkLog;
    QLabel* lblSkipped;
    QListWidget* lstSkipped;
    QComboBox* cmbExercise;
    QComboBox* cmbTypeFilter;
    QLineEdit* edtTagFilter;
    QCheckBox* chkSince;
    QDateEdit* dateSince;
    QCheckBox* chkUntil;
    QDateEdit* dateUntil;
    QTabWidget* tabs;
    QTableWidget* tblSets;
    SetRatingEditor* rating;
    QComboBox* cmbSeries;
    QCustomPlot* trendPlot;
    QComboBox* cmbProfileExercise;
    QComboBox* cmbSession;
    QDoubleSpinBox* spnThreshold;
    QComboBox* cmbThresholdScope;
    QPushButton* btnThresholdDefault;
    QLabel* lblThreshold;
    QLabel* lblSession;
    QLabel* lblProfile;
    QLabel* lblOneRm;
    QLineEdit* edtTarget;
    QLabel* lblTarget;
    QCustomPlot* profilePlot;
    QComboBox* cmbReadinessExercise;
    QComboBox* cmbReadinessLoad;
    QLabel* lblReadiness;
    QCustomPlot* readinessPlot;
    QPushButton* btnExportTable;
    QPushButton* btnExportPlot;
};

}  // namespace tavrix

#pragma once

// The test set-up dialog: nine rows of team, athlete, load, exercise, maximum speed, the two
// limits, minimum shift and notes. Each list offers the values used before; OK turns the
// picked values into the test parameters, makes the athlete's folders, writes the stores,
// rescales the speed axes and refreshes the header. Beside the athlete, the athlete's body
// mass; beside the exercise, the share of it that moves with the bar: what is typed there is
// kept for each athlete and exercise browsed, and written at OK.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPair>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <array>
#include <functional>
#include <optional>

#include "engine/model.h"
#include "engine/setup_files.h"
#include "files/setup_state.h"
#include "files/setup_stores.h"
#include "interfaces/prompts.h"
#include "interfaces/setup_targets.h"

class QGridLayout;

namespace tavrix {

// What the dialog reads and updates; all owned by the caller.
struct SetupServices {
    SetupState& state;
    TestParameters& test;
    QSettings& settings;  // the per-user store: QSettings("Tavrix", "Tavrix") in the program
    Prompts& prompts;
    GraphAxes& axes;
    HeaderView& header;
};

class Frm_utente : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kNotesRow = 8;

    explicit Frm_utente(const SetupServices& services, QWidget* parent = nullptr);

    // Fills the dialog from the stores and selects the stored positions.
    void LoadFromStores();
    void LoadLists();
    void LoadAthletes(const QString& team);
    // Selects each row's stored position; row 1 only when `completa`.
    void SelectStoredPositions(bool completa = true);
    // Orders the entries by their leading number, equal values in their order; the selected
    // entry stays selected wherever it moves.
    static void SortNumericList(QComboBox& lista);
    // Writes the lists file and the athlete's configuration file; false after a failure,
    // which has been shown.
    bool SaveAthleteConfig(const QString& filename = {});
    // Reads the athlete's configuration file; see SetupStores::ReadConfig.
    ConfigRead ReadAthleteConfig(const QString& team, const QString& athlete);

    void ListEntryPicked(int index);
    void AddListEntry(int index);
    void RemoveListEntry(int index);
    void ApplySetup();
    // Asked first by OK: false (after telling the user why) leaves the dialog open and the
    // set-up as it was. Acquisition control answers it while a set is under way.
    void SetApplyGate(std::function<bool()> mayApply) { mayApply_ = std::move(mayApply); }
    void CancelSetup();
    // Cancel, Escape and the close box: the set-up in force when the dialog was loaded comes
    // back whole (team, athlete, athlete's folder, list positions and notes).
    void reject() override;

    static bool IsNumericRow(int row);
    // The text of the row's selected entry; empty when nothing is selected.
    QString RowValue(int row) const;

    QLabel* Lbl_utente(int row) const { return rows_[Index(row)].label; }
    QComboBox* txt_utente(int row) const { return rows_[Index(row)].list; }
    QPushButton* Cmd_add(int row) const { return rows_[Index(row)].add; }
    QPushButton* Cmd_elimina(int row) const { return rows_[Index(row)].remove; }
    QPlainTextEdit* Txt_nota() const { return notes_; }
    // The line under the rows that says what the speed band of the limits picked is.
    QLabel* BandHelp() const { return bandHelp_; }
    // The athlete's body mass in kg (empty: not known) and the exercise's body share in %.
    QLineEdit* Txt_body_mass() const { return bodyMass_; }
    QLineEdit* Txt_body_share() const { return bodyShare_; }
    QPushButton* Cmd_ok() const { return ok_; }
    QPushButton* Cmd_annulla() const { return cancel_; }

  private:
    struct Row {
        QLabel* label = nullptr;
        QComboBox* list = nullptr;
        QPushButton* add = nullptr;
        QPushButton* remove = nullptr;
    };

    static std::size_t Index(int row) { return static_cast<std::size_t>(row); }
    void BuildRows();
    SetupLists Lists() const;
    // Whether a team or athlete name (or an exercise, which names files) may be used; shows
    // why not.
    bool NameAccepted(int row, const QString& name);
    void UpdateBandHelp();
    void BuildBodyFields(QGridLayout& grid);
    // The body mass and share of the athlete and exercise selected: as typed in this dialog,
    // else as stored. A field with nothing selected for it is empty and disabled.
    void ShowBodyMass();
    void ShowBodyShare();
    // The athlete the body mass field is about; empty names when none can be.
    QPair<QString, QString> SelectedAthlete() const;
    // False, after saying whose and why, when a mass or share typed in this dialog is not one.
    bool BodyEntriesAccepted();
    // What OK puts in force: the mass (0: not known) and share of the selection, as typed.
    double SelectedBodyMassKg() const;
    double SelectedBodySharePct() const;
    // Writes what was typed; a failure is shown and the set-up goes on.
    void SaveBodyEntries();

    SetupServices services_;
    std::function<bool()> mayApply_;
    SetupStores stores_;
    std::array<Row, kSetupRows> rows_{};
    QPlainTextEdit* notes_ = nullptr;
    QLineEdit* bodyMass_ = nullptr;
    QLineEdit* bodyShare_ = nullptr;
    // Typed in this dialog and not yet written, by team and athlete, and by exercise.
    QMap<QPair<QString, QString>, QString> typedMasses_;
    QMap<QString, QString> typedShares_;
    QLabel* bandHelp_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool updating_ = false;  // selections made by SelectStoredPositions do not count as changes

    struct InForce {
        SetupState state;
        TestParameters test;
    };
    std::optional<InForce> opened_;  // from LoadFromStores to OK or Cancel
};

}  // namespace tavrix

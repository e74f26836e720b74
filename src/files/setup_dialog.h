#pragma once

// The test set-up dialog: nine rows of team, athlete, load, exercise, maximum speed, the two
// limits, minimum shift and notes. Each list offers the values used before; OK turns the
// picked values into the test parameters, makes the athlete's folders, writes the stores,
// rescales the speed axes and refreshes the header.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <array>
#include <functional>
#include <optional>

#include "device/prompts.h"
#include "engine/model.h"
#include "engine/setup_files.h"
#include "files/setup_state.h"
#include "files/setup_stores.h"
#include "files/setup_targets.h"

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
    void Form_Load();
    void Carica_campi();
    void Carica_atleti(const QString& team);
    // Selects each row's stored position; row 1 only when `completa`.
    void Aggiorna_campi(bool completa = true);
    // Orders the entries by their leading number, equal values in their order; the selected
    // entry stays selected wherever it moves.
    static void Sort_numeric_combo(QComboBox& lista);
    // Writes the lists file and the athlete's configuration file; false after a failure,
    // which has been shown.
    bool Salva_File_Config(const QString& filename = {});
    // Reads the athlete's configuration file; see SetupStores::ReadConfig.
    ConfigRead Leggi_File_Config(const QString& team, const QString& athlete);

    void txt_utente_Click(int index);
    void Cmd_add_Click(int index);
    void Cmd_elimina_Click(int index);
    void Cmd_ok_Click();
    // Asked first by OK: false (after telling the user why) leaves the dialog open and the
    // set-up as it was. Acquisition control answers it while a set is under way.
    void SetApplyGate(std::function<bool()> mayApply) { mayApply_ = std::move(mayApply); }
    void Cmd_annulla_Click();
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

    SetupServices services_;
    std::function<bool()> mayApply_;
    SetupStores stores_;
    std::array<Row, kSetupRows> rows_{};
    QPlainTextEdit* notes_ = nullptr;
    QLabel* bandHelp_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool updating_ = false;  // selections made by Aggiorna_campi do not count as changes

    struct InForce {
        SetupState state;
        TestParameters test;
    };
    std::optional<InForce> opened_;  // from Form_Load to OK or Cancel
};

}  // namespace tavrix

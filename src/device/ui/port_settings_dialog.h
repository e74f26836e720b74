#pragma once

// The port settings dialog: the serial port and its line settings, the automatic search and
// the board's type test, and the settings kept in the store. It lives for the whole run;
// Cancel and the close box only hide it, so the port it shows stays open and usable. Each
// showing presents the port in use and the settings it runs at; choices not applied with OK
// are not kept. While an acquisition runs (or a start, a stop, another search), nothing here
// may talk to the board or change its line: the gate, acquisition control in the program,
// says when it may.

#include <QDialog>
#include <QString>
#include <array>
#include <functional>

#include "device/board_use_gate.h"
#include "device/comm_port.h"
#include "device/discovery.h"
#include "device/port_enumerator.h"
#include "device/port_settings_store.h"
#include "engine/model.h"
#include "interfaces/prompts.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tavrix {

class PortSettingsDialog : public QDialog, public PortSearchView {
    Q_OBJECT

  public:
    // Applies the stored settings to the port and shows them; the dialog starts hidden.
    PortSettingsDialog(CommPort& port, PortSettingsStore& store, const PortEnumerator& ports,
                       Discovery& discovery, CaptionView& caption, Prompts& prompts,
                       const AcquisitionState& state, QWidget* parent = nullptr);

    // PortSearchView. The fixed lists are filled the first time only; the port list shows the
    // ports present and the port's own name.
    void LoadPropertySettings() override;
    void SetStatusText(const QString& text) override;
    void SetSearchButtonCaption(const QString& caption) override;
    void HideDialog() override { hide(); }

    // Shows a settings text ("9600,n,8,1", "9600,n,8,1.5") in the lists, read by position as
    // the port writes it; a parity letter other than e, o, n, m, s leaves the parity as it is.
    void ShowPortSettings(const QString& settings);

    void ApplyPortSettings();
    void CancelPortSettings() { hide(); }
    void SelectHandshaking(int index) { handshaking_ = index; }
    void SearchPorts();
    void TestBoard();
    // The search without asking the gate, for the start-up that holds it already; done runs
    // when it is over.
    void RunSearch(std::function<void()> done);
    // Asked before every use of the board; without one, only a running acquisition refuses.
    void SetBoardUseGate(BoardUseGate* gate) { gate_ = gate; }

    QComboBox* cboPort() const { return cboPort_; }
    QComboBox* cboSpeed() const { return cboSpeed_; }
    QComboBox* cboDataBits() const { return cboDataBits_; }
    QComboBox* cboParity() const { return cboParity_; }
    QComboBox* cboStopBits() const { return cboStopBits_; }
    QRadioButton* optFlow(int index) const { return optFlow_.at(static_cast<std::size_t>(index)); }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    QPushButton* Cmd_Auto() const { return Cmd_Auto_; }
    QPushButton* Cmd_test() const { return Cmd_test_; }
    QLabel* Lbl_info() const { return Lbl_info_; }
    int ChosenHandshaking() const { return handshaking_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    void FillFixedLists();
    // The ports present and the port's own name, each once; what is typed stays typed.
    void RefreshPortList();
    void CentreOnScreen();
    // Keeps a search and a test from starting inside one another's waits.
    void SetBoardButtonsEnabled(bool enabled);
    // False, after saying why, when the board may not be used so now; true means the use
    // has begun and EndUse must follow.
    bool BeginUse(BoardUse use, const QString& what);
    void EndUse();

    CommPort& port_;
    PortSettingsStore& store_;
    const PortEnumerator& ports_;
    Discovery& discovery_;
    CaptionView& caption_;
    Prompts& prompts_;
    const AcquisitionState& state_;
    BoardUseGate* gate_ = nullptr;

    QGroupBox* fraConnection_ = nullptr;
    QComboBox* cboPort_ = nullptr;
    QComboBox* cboDataBits_ = nullptr;
    QComboBox* cboParity_ = nullptr;
    QComboBox* cboStopBits_ = nullptr;
    QGroupBox* Frame1_ = nullptr;
    QComboBox* cboSpeed_ = nullptr;
    QGroupBox* Frame5_ = nullptr;
    QButtonGroup* optFlowGroup_ = nullptr;
    std::array<QRadioButton*, 4> optFlow_{};
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* Cmd_Auto_ = nullptr;
    QPushButton* Cmd_test_ = nullptr;
    QLabel* Lbl_info_ = nullptr;

    int handshaking_ = 0;
    bool listsFilled_ = false;
};

}  // namespace tavrix

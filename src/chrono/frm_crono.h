#pragma once

// The chronometer tool window: minutes, seconds and tenths since Start, with an optional beep
// at a fixed interval of seconds within each minute.

#include <QWidget>
#include <cstdint>
#include <functional>

#include "interfaces/prompts.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tavrix {

// Milliseconds from any fixed origin; only differences are used.
using MillisecondClock = std::function<std::int64_t()>;

class Frm_crono : public QWidget {
    Q_OBJECT

  public:
    // Without a clock, a monotonic one is used. `prompts` asks for the interval and beeps.
    explicit Frm_crono(Prompts& prompts, MillisecondClock clock = {}, QWidget* parent = nullptr);

    float AlarmInterval() const { return alarmInterval_; }
    bool AlarmArmed() const { return alarmArmed_; }
    bool Running() const;

  public slots:
    void StartChronometer();  // Start
    void StopChronometer();   // Stop
    void AskAlarmInterval();
    void Tick();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void AlarmCheckChanged();
    void ShowInterval();

    Prompts& prompts_;
    MillisecondClock clock_;

    QGroupBox* Fre_crono;
    QLineEdit* Txt_minuti;
    QLineEdit* Txt_secondi;
    QLineEdit* Txt_decimi;
    QPushButton* Command1;
    QPushButton* Command2;
    QCheckBox* Chk_avviso_acustico;
    QGroupBox* Fre_conto_rovescia;
    QLineEdit* txt_valore_cv;
    QPushButton* cmd_conto_rovescia;
    QTimer* Timer_1;

    std::int64_t startTicks_ = 0;
    float alarmInterval_ = 5;
    bool alarmArmed_ = false;
};

}  // namespace tavrix

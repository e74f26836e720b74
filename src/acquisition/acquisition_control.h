#pragma once

// Starting and stopping a measurement on the board, zeroing its position and resetting the
// acquisition data and displays. Also what happens when the serial port goes away under a
// running acquisition: it stops at once, keeps everything received and says which port.

#include <QObject>
#include <QString>

#include "acquisition/acquisition_views.h"
#include "device/comm_port.h"
#include "device/command_layer.h"
#include "device/prompts.h"
#include "engine/model.h"

namespace tavrix {

inline const QString kUnpluggedMessage = QStringLiteral("Unplugged or turned-off device!");

class AcquisitionControl : public QObject {
    Q_OBJECT

  public:
    AcquisitionControl(AcquisitionState& state, const LinkState& link, CommPort& port,
                       CommandLayer& commands, Prompts& prompts, AcquisitionDisplays& displays,
                       StartButtonView& startButton, QObject* parent = nullptr);

    // The CSV writers, once there are some; a stop while recording runs both.
    void SetMeasurementFiles(MeasurementFiles* files) { files_ = files; }

    void StartAcquisition();
    // False when the stop command could not be sent (the failure has been shown).
    bool StopAcquisition();
    void ResetAcquisitionData();

    // The command panel's buttons.
    void Button_start_ValueChanged(bool value);
    void Button_Segnale_ValueChanged();
    void Button_Reset_ValueChanged() { ResetAcquisitionData(); }

    // The serial port went away; reason is the system's account of it.
    void OnPortLost(const QString& reason);

  private:
    // A start that cannot go on: the message (with why, when that is known), the button back
    // to off, nothing else.
    void AbandonStart(const QString& why = {});

    AcquisitionState& state_;
    const LinkState& link_;
    CommPort& port_;
    CommandLayer& commands_;
    Prompts& prompts_;
    AcquisitionDisplays& displays_;
    StartButtonView& startButton_;
    MeasurementFiles* files_ = nullptr;
};

}  // namespace tavrix

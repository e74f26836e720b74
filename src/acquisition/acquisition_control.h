#pragma once

// Starting and stopping a measurement on the board, zeroing its position and resetting the
// acquisition data and displays. Also what happens when the serial port goes away under a
// running acquisition: it stops at once, keeps everything received and says which port.

#include <QObject>
#include <QString>

#include "acquisition/acquisition_views.h"
#include "device/comm_port.h"
#include "device/command_layer.h"
#include "device/discovery.h"
#include "device/prompts.h"
#include "engine/acquisition_session.h"
#include "engine/model.h"

namespace tavrix {

inline const QString kUnpluggedMessage = QStringLiteral("Unplugged or turned-off device!");

// What a refused start says: what went wrong, why when it is known, and what to check.
QString StartRefusedMessage(const QString& why = QString());
// The start refused because the board never told its type, without which its samples
// would be measured with another board's scales.
QString UnknownTypeMessage();

class AcquisitionControl : public QObject {
    Q_OBJECT

  public:
    AcquisitionControl(AcquisitionSession& session, const LinkState& link, CommPort& port,
                       CommandLayer& commands, Prompts& prompts, AcquisitionDisplays& displays,
                       StartButtonView& startButton, QObject* parent = nullptr);

    // The CSV writers, once there are some: every stop hands them the stopped set, and a
    // stop while recording has them write it.
    void SetMeasurementFiles(MeasurementFiles* files) { files_ = files; }
    // Where a start asks the board its type when no type query has been answered yet.
    void SetBoardIdentification(Discovery* discovery, const DeviceStatus* status) {
        discovery_ = discovery;
        status_ = status;
    }

    void StartAcquisition();
    // False when the stop command could not be sent (the failure has been shown).
    bool StopAcquisition();
    // A start is waiting for the board. Its waits run events, so the user can act meanwhile.
    bool Starting() const { return starting_; }
    void ResetAcquisitionData();

    // The command panel's buttons. A stop or a zero pressed while a start is still waiting
    // for the board takes effect once the start is through, so the two never interleave. A
    // zero that stops a recorded acquisition writes its files as the stop button does.
    void Button_start_ValueChanged(bool value);
    void Button_Segnale_ValueChanged();
    void Button_Reset_ValueChanged() { ResetAcquisitionData(); }

    // The serial port went away; reason is the system's account of it.
    void OnPortLost(const QString& reason);
    // The USB board went away (device names it).
    void OnHidBoardLost(const QString& device, const QString& reason);

  private:
    // A start that cannot go on: the message, the button back to off, nothing else.
    void AbandonStart(const QString& message);
    // The link went away under an acquisition: it stops where it is, keeps what came and
    // writes the files as a stop would.
    void StopOnLinkLoss(const QString& message);
    // The set just stopped is copied for its files, before anything else can touch it.
    void KeepStoppedSet();
    // With recording on, the copy taken at the stop goes to its folder.
    void SaveRecording();
    // The zero: stops (writing a stopped recording), then the board takes its position as 0.
    void Zero();

    AcquisitionSession& session_;
    const LinkState& link_;
    CommPort& port_;
    CommandLayer& commands_;
    Prompts& prompts_;
    AcquisitionDisplays& displays_;
    StartButtonView& startButton_;
    MeasurementFiles* files_ = nullptr;
    Discovery* discovery_ = nullptr;
    const DeviceStatus* status_ = nullptr;
    bool starting_ = false;
    bool stopWhenStarted_ = false;
    bool zeroWhenStarted_ = false;
};

}  // namespace tavrix

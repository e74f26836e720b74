#pragma once

// Acquisition control: one owner of what the program is doing with the board and the set
// (control_state.h lists the states), and the one place every user action goes through.
// Starting, stopping and zeroing run as exchanges of the command layer, so the event loop is
// never held while the board answers; an action that comes meanwhile is done, queued or
// refused as the table says. Also what happens when a link goes away under a running
// acquisition: it stops at once, keeps everything received and says which port.

#include <QObject>
#include <QString>
#include <deque>
#include <functional>

#include "acquisition/control_state.h"
#include "device/board_use_gate.h"
#include "device/comm_port.h"
#include "device/command_layer.h"
#include "device/discovery.h"
#include "engine/acquisition_session.h"
#include "engine/model.h"
#include "interfaces/acquisition_views.h"
#include "interfaces/prompts.h"

namespace tavrix {

inline const QString kUnpluggedMessage = QStringLiteral("Unplugged or turned-off device!");

// What a refused start says: what went wrong, why when it is known, and what to check.
QString StartRefusedMessage(const QString& why = QString());
// The start refused because the board never told its type, without which its samples
// would be measured with another board's scales.
QString UnknownTypeMessage();

class AcquisitionControl : public QObject, public BoardUseGate {
    Q_OBJECT

  public:
    AcquisitionControl(AcquisitionSession& session, const LinkState& link, CommPort& port,
                       CommandLayer& commands, Prompts& prompts, AcquisitionDisplays& displays,
                       StartButtonView& startButton, QObject* parent = nullptr);

    // The CSV writers, once there are some: every stop hands them the stopped set, and a
    // stop while recording has them write it.
    void SetMeasurementFiles(MeasurementFiles* files) { files_ = files; }
    // Called at every stop of a set, recorded or not, as it stops.
    void SetSetStopped(std::function<void()> hook) { setStopped_ = std::move(hook); }
    // Where a start asks the board its type when no type query has been answered yet.
    void SetBoardIdentification(Discovery* discovery, const DeviceStatus* status) {
        discovery_ = discovery;
        status_ = status;
    }

    ControlState State() const { return state_; }
    bool Closing() const { return closing_; }

    // The one entrance of a user action: run now, kept until the state allows it, or refused
    // with a message, or ignored, as EffectOf says.
    Effect Request(UserAction action, std::function<void()> run);

    // The command panel's buttons. START's value is put back when its press is refused.
    void StartOrStop(bool value);
    void ZeroPosition();
    void ResetData();
    void ResetAcquisitionData();

    // A recording being opened into the displays: from BeginReplay until EndReplay the state
    // is Replaying. False, after the user has been told, when it may not begin now.
    bool BeginReplay();
    void EndReplay();

    // File > Exit or the close box. True when the window may close now; otherwise a running
    // set is stopped (or the start under way is let finish and then stopped) and its files
    // written first, and readyToClose says when. Every other action is ignored from here on.
    bool RequestExit();

    // BoardUseGate: the port dialog and the start-up.
    bool BeginBoardUse(BoardUse use) override;
    void EndBoardUse() override;

    // The serial port went away; reason is the system's account of it.
    void OnPortLost(const QString& reason);
    // The USB board went away (device names it).
    void OnHidBoardLost(const QString& device, const QString& reason);

  signals:
    void stateChanged(tavrix::ControlState state);
    // The exit asked for earlier may now close the window.
    void readyToClose();

  private:
    struct Queued {
        UserAction action;
        std::function<void()> run;
    };

    void SetState(ControlState state);
    void RunQueued();
    void StartAcquisition();
    void SendStreamOrder();
    // A start that cannot go on: the message, the button back to off, back to idle.
    void AbandonStart(const QString& message);
    // Ends the session, has the board stop and writes a recorded set; then continues with
    // then(whether "$T" went out), still in the stopping state.
    void StopAcquisition(std::function<void(bool)> then);
    // The stop, then the board takes its position as 0.
    void Zero();
    // Writes the stopped set when it was recorded, then runs then.
    void SaveStoppedSet(bool recorded, std::function<void()> then);
    // The link went away under an acquisition: it stops where it is, keeps what came and
    // writes the files as a stop would.
    void StopOnLinkLoss(const QString& message);
    // The set just stopped is copied for its files, before anything else can touch it.
    void KeepStoppedSet();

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

    ControlState state_ = ControlState::Idle;
    std::deque<Queued> queued_;
    bool runningQueued_ = false;
    bool closing_ = false;
    std::function<void()> setStopped_;
};

}  // namespace tavrix

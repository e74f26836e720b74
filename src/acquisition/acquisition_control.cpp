#include "acquisition/acquisition_control.h"

namespace tavrix {

namespace {
constexpr int kSerialBlockLength = 12;  // two 6-byte records a block

const QString kWhatToCheck = QStringLiteral(
    "Check that the DAQ Board is switched on and its cable plugged in, and, for a board on a "
    "serial port, that the port chosen under Settings, \"Comm. Port Param....\" is the "
    "board's.");
}  // namespace

QString StartRefusedMessage(const QString& why) {
    QString text = kUnpluggedMessage;
    if (!why.isEmpty())
        text += QStringLiteral("\n\n") + why;
    return text + QStringLiteral("\n\n") + kWhatToCheck;
}

QString UnknownTypeMessage() {
    return QStringLiteral(
               "The DAQ Board did not tell its type, so its samples cannot be "
               "measured with the right scales; the acquisition has not started.") +
           QStringLiteral("\n\n") + kWhatToCheck;
}

AcquisitionControl::AcquisitionControl(AcquisitionSession& session, const LinkState& link,
                                       CommPort& port, CommandLayer& commands, Prompts& prompts,
                                       AcquisitionDisplays& displays, StartButtonView& startButton,
                                       QObject* parent)
    : QObject(parent),
      session_(session),
      link_(link),
      port_(port),
      commands_(commands),
      prompts_(prompts),
      displays_(displays),
      startButton_(startButton) {
    connect(&port_.Io(), &PortIo::Lost, this, &AcquisitionControl::OnPortLost);
}

void AcquisitionControl::AbandonStart(const QString& message) {
    prompts_.Message(message, MessageIcon::Critical, QStringLiteral("Tavrix"));
    startButton_.SetStartButtonValue(false);
}

void AcquisitionControl::StartAcquisition() {
    // A port lost earlier is taken up again when it is back; if it cannot be opened, the
    // start says why.
    if (link_.SerialLink() && !port_.IsOpen() && !port_.Open_comm()) {
        AbandonStart(StartRefusedMessage(port_.LastOpenFailure()));
        return;
    }

    commands_.FlushInput();
    const auto stopFailure = commands_.SendCommand(QStringLiteral("$T"));
    if (link_.SerialLink()) {
        const Reply reply = stopFailure ? Reply{0} : commands_.ReadReplyBytes(2);
        if (reply[0] != '$') {
            AbandonStart(StartRefusedMessage(
                stopFailure ? *stopFailure : QStringLiteral("The board did not answer.")));
            return;
        }
        port_.SetRThreshold(kSerialBlockLength);
        port_.SetInputLength(port_.RThreshold());
        session_.SetSerialStream(true);
    } else if (stopFailure) {
        AbandonStart(StartRefusedMessage(*stopFailure));
        return;
    }

    // The board is there and quiet: a type it never told is asked now, before any sample
    // is measured with the scales of another type.
    if (discovery_ != nullptr && status_ != nullptr && !status_->BoardType &&
        !discovery_->QueryDeviceType(true)) {
        AbandonStart(UnknownTypeMessage());
        return;
    }

    // Nothing of the previous set is touched until the board has taken the order to stream.
    if (link_.SerialLink())
        commands_.FlushInput();
    if (auto failure = commands_.SendCommand(QStringLiteral("$F"))) {
        AbandonStart(StartRefusedMessage(*failure));
        return;
    }
    ResetAcquisitionData();
    session_.Begin();
    if (link_.SerialLink())
        commands_.ReadReplyBytes(2);
}

bool AcquisitionControl::StopAcquisition() {
    const bool stopsASet = session_.Acquiring();
    session_.Stop();
    if (stopsASet)
        KeepStoppedSet();
    startButton_.SetStartButtonValue(false);
    if (auto failure = commands_.SendCommand(QStringLiteral("$T"))) {
        prompts_.Message(*failure);
        return false;
    }
    if (link_.SerialLink())
        commands_.ReadReplyBytes(2);
    return true;
}

void AcquisitionControl::ResetAcquisitionData() {
    session_.Reset();
    displays_.AcquisitionDataReset();
    if (files_ != nullptr)
        files_->DataReset();
}

void AcquisitionControl::Button_start_ValueChanged(bool value) {
    if (value) {
        if (starting_) {
            stopWhenStarted_ = false;  // started again before the first start was through
            return;
        }
        starting_ = true;
        stopWhenStarted_ = false;
        zeroWhenStarted_ = false;
        StartAcquisition();
        starting_ = false;
        if (zeroWhenStarted_) {
            zeroWhenStarted_ = false;
            Zero();
            return;
        }
        // A stop pressed meanwhile: a start that failed has stopped already.
        if (!stopWhenStarted_ || !session_.Acquiring())
            return;
    } else if (starting_) {
        // Stopping now would send "$T" into the start's exchange and write the previous set's
        // samples again.
        stopWhenStarted_ = true;
        return;
    }
    StopAcquisition();
    SaveRecording();
}

void AcquisitionControl::KeepStoppedSet() {
    // Before the stop's exchange with the board, during which other clicks may run.
    if (files_ != nullptr)
        files_->SetStopped();
}

void AcquisitionControl::SaveRecording() {
    if (session_.Recording() && files_ != nullptr)
        files_->SaveStoppedSet();
}

void AcquisitionControl::Button_Segnale_ValueChanged() {
    // "$T" and "$Z" sent now would land inside the start's exchange. The zero is the user's
    // order all the same, and a later press of start does not take it back.
    if (starting_) {
        zeroWhenStarted_ = true;
        return;
    }
    Zero();
}

void AcquisitionControl::Zero() {
    const bool stopsASet = session_.Acquiring();
    // A stop that could not be sent has been reported; the zero would fail the same way.
    if (!StopAcquisition())
        return;
    // The set it ended is written as a stop would write it, or the next start would drop it.
    if (stopsASet)
        SaveRecording();
    commands_.FlushInput();
    (void)commands_.SendCommand(QStringLiteral("$Z"));
    commands_.ReadReplyBytes(2);
}

void AcquisitionControl::OnPortLost(const QString& reason) {
    // A wait in progress would only run into its time-out.
    commands_.Timer_Seriale_Timer();
    if (discovery_ != nullptr)
        discovery_->ForgetBoardType();
    StopOnLinkLoss(QStringLiteral("The connection to the board on port %1 was lost (%2). The "
                                  "acquisition has stopped; everything received so far is "
                                  "kept.")
                       .arg(port_.PortName(), reason));
}

void AcquisitionControl::OnHidBoardLost(const QString& device, const QString& reason) {
    StopOnLinkLoss(QStringLiteral("The connection to the DAQ Board on USB (%1) was lost (%2). "
                                  "The acquisition has stopped; everything received so far is "
                                  "kept.")
                       .arg(device, reason));
}

void AcquisitionControl::StopOnLinkLoss(const QString& message) {
    if (!session_.Acquiring())
        return;
    session_.Stop();
    KeepStoppedSet();
    startButton_.SetStartButtonValue(false);
    prompts_.Message(message, MessageIcon::Critical);
    // Recording keeps its promise: what was recorded is written as a stop would write it.
    SaveRecording();
}

}  // namespace tavrix

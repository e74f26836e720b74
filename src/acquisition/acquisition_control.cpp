#include "acquisition/acquisition_control.h"

#include <QTimer>

namespace tavrix {

namespace {
constexpr int kSerialBlockLength = 12;  // two 6-byte records a block

const QString kWhatToCheck = QStringLiteral(
    "Check that the DAQ Board is switched on and its cable plugged in, and, for a board on a "
    "serial port, that the port chosen under Settings, \"Comm. Port Param....\" is the "
    "board's.");

UserAction ActionOf(BoardUse use) {
    switch (use) {
        case BoardUse::StartUp:
        case BoardUse::Search:
            return UserAction::BoardSearch;
        case BoardUse::Test:
            return UserAction::BoardTest;
        case BoardUse::ChangeLine:
            return UserAction::PortSettings;
    }
    return UserAction::BoardSearch;
}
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

Effect AcquisitionControl::Request(UserAction action, std::function<void()> run) {
    if (closing_)
        return Effect::Ignored;
    const Effect effect = EffectOf(action, state_);
    switch (effect) {
        case Effect::Done:
            run();
            break;
        case Effect::Queued:
            queued_.push_back(Queued{action, std::move(run)});
            break;
        case Effect::Refused:
            prompts_.Message(RefusalMessage(action, state_), MessageIcon::Exclamation);
            break;
        case Effect::Ignored:
            break;
    }
    return effect;
}

void AcquisitionControl::SetState(ControlState state) {
    state_ = state;
    emit stateChanged(state);
    if (closing_) {
        // The exit waits for the set to be stopped and written, whatever was under way.
        if (state == ControlState::Acquiring)
            StopAcquisition([this](bool) { SetState(ControlState::Idle); });
        else if (state == ControlState::Idle)
            QTimer::singleShot(0, this, &AcquisitionControl::readyToClose);
        return;
    }
    RunQueued();
}

void AcquisitionControl::RunQueued() {
    // An action run here changes the state, which comes back here: the outer loop goes on.
    if (runningQueued_)
        return;
    runningQueued_ = true;
    for (bool ran = true; ran && !closing_;) {
        ran = false;
        for (auto it = queued_.begin(); it != queued_.end(); ++it) {
            const Effect effect = EffectOf(it->action, state_);
            if (effect == Effect::Queued)
                continue;
            Queued action = std::move(*it);
            queued_.erase(it);
            if (effect == Effect::Done)
                action.run();
            else if (effect == Effect::Refused)
                prompts_.Message(RefusalMessage(action.action, state_), MessageIcon::Exclamation);
            ran = true;
            break;
        }
    }
    runningQueued_ = false;
}

void AcquisitionControl::StartOrStop(bool value) {
    if (closing_) {
        startButton_.SetStartButtonValue(session_.Acquiring());
        return;
    }
    // The latest press wins over one still waiting for its turn.
    std::erase_if(queued_, [](const Queued& q) {
        return q.action == UserAction::Start || q.action == UserAction::Stop;
    });
    if (value) {
        if (Request(UserAction::Start, [this] { StartAcquisition(); }) == Effect::Refused)
            startButton_.SetStartButtonValue(false);
        return;
    }
    Request(UserAction::Stop,
            [this] { StopAcquisition([this](bool) { SetState(ControlState::Idle); }); });
}

void AcquisitionControl::ZeroPosition() {
    Request(UserAction::Zero, [this] { Zero(); });
}

void AcquisitionControl::ResetData() {
    Request(UserAction::Reset, [this] { ResetAcquisitionData(); });
}

void AcquisitionControl::ResetAcquisitionData() {
    session_.Reset();
    displays_.AcquisitionDataReset();
    if (files_ != nullptr)
        files_->DataReset();
}

void AcquisitionControl::AbandonStart(const QString& message) {
    prompts_.Message(message, MessageIcon::Critical, QStringLiteral("Tavrix"));
    startButton_.SetStartButtonValue(false);
    SetState(ControlState::Idle);
}

void AcquisitionControl::StartAcquisition() {
    startButton_.SetStartButtonValue(true);
    SetState(ControlState::Starting);
    // A port lost earlier is taken up again when it is back; if it cannot be opened, the
    // start says why.
    if (link_.SerialLink() && !port_.IsOpen() && !port_.OpenPort()) {
        AbandonStart(StartRefusedMessage(port_.LastOpenFailure()));
        return;
    }

    Exchange quiet;
    quiet.command = QByteArrayLiteral("$T");
    quiet.flushFirst = true;
    quiet.replyBytes = link_.SerialLink() ? 2 : 0;
    commands_.Queue(quiet, [this](const ExchangeResult& result) {
        if (link_.SerialLink()) {
            if (!result.Sent() || result.reply[0] != '$') {
                AbandonStart(StartRefusedMessage(
                    result.failure ? *result.failure
                                   : QStringLiteral("The board did not answer.")));
                return;
            }
            port_.SetRThreshold(kSerialBlockLength);
            port_.SetInputLength(port_.RThreshold());
            session_.SetSerialStream(true);
        } else if (!result.Sent()) {
            AbandonStart(StartRefusedMessage(*result.failure));
            return;
        }
        // The board is there and quiet: a type it never told is asked now, before any sample
        // is measured with the scales of another type.
        if (discovery_ != nullptr && status_ != nullptr && !status_->BoardType) {
            discovery_->QueryDeviceType(true, [this](bool told) {
                if (!told)
                    AbandonStart(UnknownTypeMessage());
                else
                    SendStreamOrder();
            });
            return;
        }
        SendStreamOrder();
    });
}

void AcquisitionControl::SendStreamOrder() {
    Exchange stream;
    stream.command = QByteArrayLiteral("$F");
    stream.flushFirst = link_.SerialLink();
    stream.replyBytes = link_.SerialLink() ? 2 : 0;  // the order's echo, never a sample
    commands_.Queue(stream, [this](const ExchangeResult& result) {
        if (!result.Sent()) {
            AbandonStart(StartRefusedMessage(*result.failure));
            return;
        }
        // Nothing of the previous set is touched until the board has taken the order to stream.
        ResetAcquisitionData();
        session_.Begin();
        SetState(ControlState::Acquiring);
    });
}

void AcquisitionControl::StopAcquisition(std::function<void(bool)> then) {
    const bool stopsASet = session_.Acquiring();
    const bool recorded = stopsASet && session_.Recording();
    session_.Stop();
    if (stopsASet)
        KeepStoppedSet();
    startButton_.SetStartButtonValue(false);
    SetState(ControlState::Stopping);
    Exchange stop;
    stop.command = QByteArrayLiteral("$T");
    stop.replyBytes = link_.SerialLink() ? 2 : 0;
    commands_.Queue(stop, [this, recorded, then = std::move(then)](const ExchangeResult& result) {
        if (!result.Sent())
            prompts_.Message(*result.failure);
        // The set is the user's whether or not the board heard the stop: it is written.
        const bool sent = result.Sent();
        SaveStoppedSet(recorded, [then, sent] { then(sent); });
    });
}

void AcquisitionControl::KeepStoppedSet() {
    // Before the stop's exchange with the board, during which other clicks may run.
    if (files_ != nullptr)
        files_->SetStopped();
    // Every stopped set goes to the training log, recorded or not.
    if (setStopped_)
        setStopped_();
}

void AcquisitionControl::SaveStoppedSet(bool recorded, std::function<void()> then) {
    if (!recorded || files_ == nullptr) {
        then();
        return;
    }
    SetState(ControlState::Saving);
    files_->SaveStoppedSet(std::move(then));
}

void AcquisitionControl::Zero() {
    StopAcquisition([this](bool stopSent) {
        // A stop that could not be sent has been reported; the zero would fail the same way.
        if (!stopSent) {
            SetState(ControlState::Idle);
            return;
        }
        SetState(ControlState::Stopping);
        Exchange zero;
        zero.command = QByteArrayLiteral("$Z");
        zero.flushFirst = true;
        zero.replyBytes = link_.SerialLink() ? 2 : 0;
        commands_.Queue(zero, [this](const ExchangeResult&) { SetState(ControlState::Idle); });
    });
}

bool AcquisitionControl::BeginReplay() {
    if (Request(UserAction::Open, [] {}) != Effect::Done)
        return false;
    SetState(ControlState::Replaying);
    return true;
}

void AcquisitionControl::EndReplay() {
    if (state_ == ControlState::Replaying)
        SetState(ControlState::Idle);
}

bool AcquisitionControl::RequestExit() {
    if (!closing_) {
        closing_ = true;
        queued_.clear();  // a start or a zero waiting for its turn would outlive the window
    }
    switch (state_) {
        case ControlState::Idle:
        case ControlState::Connecting:
            return true;
        case ControlState::Acquiring:
            StopAcquisition([this](bool) { SetState(ControlState::Idle); });
            return false;
        default:
            // What is under way ends first; SetState carries the exit on from there.
            return false;
    }
}

bool AcquisitionControl::BeginBoardUse(BoardUse use) {
    if (Request(ActionOf(use), [] {}) != Effect::Done)
        return false;
    SetState(ControlState::Connecting);
    return true;
}

void AcquisitionControl::EndBoardUse() {
    if (state_ == ControlState::Connecting)
        SetState(ControlState::Idle);
}

void AcquisitionControl::OnPortLost(const QString& reason) {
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
    const bool recorded = session_.Recording();
    session_.Stop();
    KeepStoppedSet();
    startButton_.SetStartButtonValue(false);
    SetState(ControlState::Stopping);
    prompts_.Message(message, MessageIcon::Critical);
    // Recording keeps its promise: what was recorded is written as a stop would write it.
    SaveStoppedSet(recorded, [this] { SetState(ControlState::Idle); });
}

}  // namespace tavrix

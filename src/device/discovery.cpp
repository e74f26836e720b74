#include "device/discovery.h"

#include "engine/board.h"
#include "engine/bytes.h"

namespace tavrix {

namespace {
const QString kBoardTypeText = QStringLiteral(" DAQ-Board type ");
const QString kNoTypeAnswer = QStringLiteral("The board did not answer the type query");
}  // namespace

bool Discovery::ProbePort(RememberPort remember) {
    QString failure;
    if (Probe(&failure, remember))
        return true;
    if (!failure.isEmpty())
        prompts_.Message(failure);
    return false;
}

bool Discovery::Probe(QString* failure, RememberPort remember) {
    if (!port_.Open_comm())
        return false;
    port_.RaiseModemLines();
    commands_.WaitMs(500);
    commands_.FlushInput();
    status_.ReplyTimeoutMs = kProbeReplyTimeoutMs;

    if (auto why = commands_.SendCommand(QStringLiteral("$"))) {
        *failure = *why;
        return false;
    }
    commands_.ReadReplyByte();  // any byte, or none
    if (auto why = commands_.SendCommand(QStringLiteral("?"))) {
        *failure = *why;
        return false;
    }
    const Reply reply = commands_.ReadReplyBytes(4);
    if (BytesToString(reply) != "?YES")
        return false;

    status_.LinkStatus = QStringLiteral(" connected on ") + port_.PortName();
    // This may be another board than the one whose type was asked before.
    status_.BoardType.reset();
    if (remember == RememberPort::Yes)
        store_.StoreCommPort(port_.PortName());
    return true;
}

QStringList Discovery::PortsToSearch() const {
    QStringList names = ports_.PortsPresent().mid(0, kMaxPortsSearched);
    const QString stored = store_.StoredCommPort();
    if (!stored.isEmpty() && !names.contains(stored))
        names << stored;
    return names;
}

void Discovery::Cmd_Auto_Click(PortSearchView& view, CaptionView& caption) {
    bool found = false;
    QStringList refusals;  // ports that could not be opened, and why
    QStringList remedies;
    QStringList sendFailures;
    for (const QString& name : PortsToSearch()) {
        view.SetStatusText(QStringLiteral("Connection on ") + name);
        port_.Close();
        if (!port_.SetPortName(name))
            continue;
        if (!port_.Open_comm()) {
            refusals << port_.LastOpenReason();
            if (!port_.LastOpenRemedy().isEmpty())
                remedies << port_.LastOpenRemedy();
            continue;
        }
        QString failure;
        if (Probe(&failure)) {
            found = true;
            break;
        }
        if (!failure.isEmpty())
            sendFailures << failure;
    }
    if (found) {
        prompts_.Beep();
        view.LoadPropertySettings();
        view.SetStatusText(QStringLiteral("DAQ Board connected on ") + port_.PortName());
        QueryDeviceType();
        view.HideDialog();
    } else {
        remedies.removeDuplicates();
        const QStringList lines =
            QStringList{QStringLiteral("DAQ Board not found")} + refusals + remedies;
        view.SetStatusText(lines.join(QLatin1Char('\n')));
    }
    view.SetSearchButtonCaption(QStringLiteral("Auto Set"));
    caption.RefreshCaption(status_.LinkStatus);
    sendFailures.removeDuplicates();
    if (!found && !sendFailures.isEmpty())
        prompts_.Message(sendFailures.join(QLatin1Char('\n')));
}

bool Discovery::QueryDeviceType(bool quiet) {
    commands_.FlushInput();
    const HidDevice* hid = commands_.Hid();
    const std::int64_t reportsBefore = hid != nullptr ? hid->ReportsRead() : 0;
    const auto failure = commands_.SendCommand(QStringLiteral("$D"));
    int type = 0;
    if (link_.SerialLink()) {
        const Reply reply = failure ? Reply{0} : commands_.ReadReplyBytes(3);
        if (reply.size() < 3) {
            if (!quiet)
                prompts_.Message(failure ? *failure : kNoTypeAnswer);
            return false;
        }
        type = reply[2];
    } else if (link_.HidLink()) {
        commands_.WaitMs(100);
        // The answer is the next input report; without one the buffer holds an older report
        // (or nothing), whose byte would pass for a type.
        if (failure || hid == nullptr || hid->ReportsRead() == reportsBefore) {
            if (!quiet)
                prompts_.Message(failure ? *failure : kNoTypeAnswer);
            return false;
        }
        type = hid->HidInBuffer()[2];
    }

    // One type at a time: a repeated query replaces the text of the previous one.
    const qsizetype at = status_.LinkStatus.indexOf(kBoardTypeText);
    if (at >= 0)
        status_.LinkStatus.truncate(at);
    status_.LinkStatus += kBoardTypeText + QString::number(type);

    const BoardScales scales = ScalesForBoardType(type);
    UseBoardScales(link_, scales);
    if (link_.SerialLink() || link_.HidLink())
        status_.BoardType = type;
    if (!scales.recognised)
        prompts_.Message(QString::fromLatin1(kUnknownBoardMessage.data(),
                                             static_cast<qsizetype>(kUnknownBoardMessage.size())));
    return link_.SerialLink() || link_.HidLink();
}

void Discovery::QueryDeviceInfo() {
    commands_.FlushInput();
    if (port_.IsOpen() && !commands_.WriteSerial(QByteArrayLiteral("$i"))) {
        const Reply head = commands_.ReadReplyBytes(3);
        if (head.size() == 3 && head[2] == 2) {
            const Reply info = commands_.ReadReplyBytes(3);
            if (info.size() == 3) {
                status_.DeviceChannelMask = BytesToWord(info[0], 0);
                status_.DeviceSamplingTime = BytesToWord(info[1], info[2]);
                status_.DeviceSampleCount = status_.DeviceSamplingTime;
                std::int16_t channels = 0;
                for (std::int16_t n = 0; n <= 15; ++n)
                    channels += BitValue(status_.DeviceChannelMask, n);
                status_.DeviceChannelCount = channels;
            }
        }
    }
    commands_.FlushInput();
}

}  // namespace tavrix

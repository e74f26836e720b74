#include "device/discovery.h"

#include "engine/board.h"
#include "engine/bytes.h"

namespace tavrix {

namespace {
const QString kBoardTypeText = QStringLiteral(" DAQ-Board type ");
}

bool Discovery::ProbePort() {
    QString failure;
    if (Probe(&failure))
        return true;
    if (!failure.isEmpty())
        prompts_.Message(failure);
    return false;
}

bool Discovery::Probe(QString* failure) {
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

void Discovery::QueryDeviceType() {
    commands_.FlushInput();
    const auto failure = commands_.SendCommand(QStringLiteral("$D"));
    int type = 0;
    if (link_.SerialLink) {
        const Reply reply = failure ? Reply{0} : commands_.ReadReplyBytes(3);
        if (reply.size() < 3) {
            prompts_.Message(failure ? *failure
                                     : QStringLiteral("The board did not answer the type query"));
            return;
        }
        type = reply[2];
    } else if (link_.HidLink) {
        commands_.WaitMs(100);
        if (commands_.Hid() != nullptr)
            type = commands_.Hid()->HidInBuffer()[2];
    }

    // One type at a time: a repeated query replaces the text of the previous one.
    const qsizetype at = status_.LinkStatus.indexOf(kBoardTypeText);
    if (at >= 0)
        status_.LinkStatus.truncate(at);
    status_.LinkStatus += kBoardTypeText + QString::number(type);

    const BoardScales scales = ScalesForBoardType(type);
    UseBoardScales(link_, scales);
    if (!scales.recognised)
        prompts_.Message(QString::fromLatin1(kUnknownBoardMessage.data(),
                                             static_cast<qsizetype>(kUnknownBoardMessage.size())));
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

/*
 * Holds the port's name, settings and handshaking and applies them through PortIo. It opens and
 * reads the port and keeps the reason for the last failed open.
 */
#include "device/comm_port.h"

#include <algorithm>

#include "device/port_access.h"

namespace tavrix {

bool CommPort::SetPortName(const QString& name, QString* failure) {
    // The name cannot change while the port is open.
    if (io_.IsOpen()) {
        if (failure)
            *failure = QStringLiteral("Port already open");
        return false;
    }
    portName_ = name;
    return true;
}

bool CommPort::SetSettings(const QString& text, QString* failure) {
    const auto parsed = ParseSerialSettings(text);
    if (!parsed) {
        if (failure)
            *failure = QStringLiteral("Invalid port settings \"%1\"").arg(text);
        return false;
    }
    // The settings are applied before they are stored, so a line that refuses them keeps the old
    // ones.
    if (!io_.Apply(*parsed, handshaking_, failure))
        return false;
    settings_ = *parsed;
    return true;
}

bool CommPort::SetHandshaking(Handshaking handshaking, QString* failure) {
    if (!io_.Apply(settings_, handshaking, failure))
        return false;
    handshaking_ = handshaking;
    return true;
}

bool CommPort::OpenPort() {
    // Open under the same name counts as success and leaves the last failure texts untouched.
    if (io_.IsOpen() && io_.Name() == portName_)
        return true;
    // The remedy is cleared on every attempt, so LastOpenFailure describes only this open.
    lastOpenRemedy_.clear();
    if (portName_.isEmpty()) {
        lastOpenFailure_ = QStringLiteral("No port chosen");
        return false;
    }
    lastOpenFailure_.clear();
    if (io_.Open(portName_, settings_, handshaking_, &lastOpenFailure_))
        return true;
    // A remedy is looked for only after the open itself failed.
    lastOpenRemedy_ = PortAccessRemedy(portName_);
    return false;
}

QString CommPort::LastOpenFailure() const {
    if (lastOpenRemedy_.isEmpty())
        return lastOpenFailure_;
    return lastOpenFailure_ + QStringLiteral(". ") + lastOpenRemedy_;
}

QByteArray CommPort::Input() {
    if (!io_.IsOpen())
        return {};
    const qint64 waiting = io_.BytesWaiting();
    // With length 4 and 10 bytes waiting, 4 are taken and 6 stay buffered; with length 0, all 10
    // are taken.
    const qint64 take = inputLength_ > 0 ? std::min<qint64>(inputLength_, waiting) : waiting;
    return io_.Read(take);
}

}  // namespace tavrix

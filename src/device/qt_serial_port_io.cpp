#include "device/qt_serial_port_io.h"

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#endif

namespace tavrix {

namespace {

QSerialPort::Parity ParityOf(char letter) {
    switch (letter) {
        case 'e':
            return QSerialPort::EvenParity;
        case 'o':
            return QSerialPort::OddParity;
        case 'm':
            return QSerialPort::MarkParity;
        case 's':
            return QSerialPort::SpaceParity;
        default:
            return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits StopBitsOf(int stopBits) {
    switch (stopBits) {
        case 2:
            return QSerialPort::TwoStop;
        case 15:
            return QSerialPort::OneAndHalfStop;
        default:
            return QSerialPort::OneStop;
    }
}

// XON/XOFF and RTS/CTS cannot both be on in Qt; RTS wins, as it is the line the board has.
QSerialPort::FlowControl FlowOf(Handshaking handshaking) {
    switch (handshaking) {
        case Handshaking::XonXoff:
            return QSerialPort::SoftwareControl;
        case Handshaking::Rts:
        case Handshaking::RtsXonXoff:
            return QSerialPort::HardwareControl;
        default:
            return QSerialPort::NoFlowControl;
    }
}

}  // namespace

QtSerialPortIo::QtSerialPortIo(QObject* parent) : PortIo(parent) {
    connect(&port_, &QSerialPort::readyRead, this, &PortIo::BytesArrived);
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialPortIo::OnError);
}

bool QtSerialPortIo::Open(const QString& name, const SerialSettings& settings,
                          Handshaking handshaking, QString* failure) {
    if (port_.isOpen()) {
        if (name == name_)
            return true;
        port_.close();
    }
    name_ = name;
    port_.setPortName(name);
    if (!port_.open(QIODevice::ReadWrite)) {
        if (failure)
            *failure = QStringLiteral("Cannot open port %1: %2").arg(name, port_.errorString());
        port_.clearError();
        return false;
    }
    if (!Apply(settings, handshaking, failure)) {
        port_.close();
        return false;
    }
    return true;
}

void QtSerialPortIo::Close() {
    if (port_.isOpen())
        port_.close();
}

bool QtSerialPortIo::Apply(const SerialSettings& settings, Handshaking handshaking,
                           QString* failure) {
    if (!port_.isOpen())
        return true;  // applied when the port opens
    const bool ok = port_.setBaudRate(settings.baud) &&
                    port_.setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits)) &&
                    port_.setParity(ParityOf(settings.parity)) &&
                    port_.setStopBits(StopBitsOf(settings.stopBits)) &&
                    port_.setFlowControl(FlowOf(handshaking));
    if (!ok) {
        if (failure)
            *failure = QStringLiteral("Cannot set %1 on port %2: %3")
                           .arg(SerialSettingsText(settings), name_, port_.errorString());
        port_.clearError();
    }
    return ok;
}

void QtSerialPortIo::RaiseModemLines() {
    if (!port_.isOpen())
        return;
    // A pseudo-terminal refuses modem-control requests; that is not a fault of the port.
    port_.setDataTerminalReady(true);
    if (port_.flowControl() != QSerialPort::HardwareControl)
        port_.setRequestToSend(true);
    port_.clearError();
}

bool QtSerialPortIo::Write(const QByteArray& bytes, QString* failure) {
    if (!port_.isOpen()) {
        if (failure)
            *failure = QStringLiteral("Port %1 is not open").arg(name_);
        return false;
    }
    if (port_.write(bytes) != bytes.size()) {
        if (failure)
            *failure =
                QStringLiteral("Cannot write to port %1: %2").arg(name_, port_.errorString());
        return false;
    }
    // Commands are short: hand them to the system now rather than at the next event pass.
    port_.flush();
    return true;
}

qint64 QtSerialPortIo::Backlog() const {
    qint64 waiting = port_.bytesAvailable();
#ifdef Q_OS_UNIX
    int pending = 0;
    if (port_.isOpen() && ::ioctl(port_.handle(), FIONREAD, &pending) == 0 && pending > 0)
        waiting += pending;
#endif
    return waiting;
}

void QtSerialPortIo::DiscardInput() {
    if (!port_.isOpen())
        return;
    port_.clear(QSerialPort::Input);
    port_.readAll();
}

void QtSerialPortIo::OnError(QSerialPort::SerialPortError error) {
    // A terminal whose far end is gone keeps reporting itself readable and every read fails
    // (a read error, or a resource error for a device that vanished): the port is lost.
    // Other errors are reported by the operation that failed.
    if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || !port_.isOpen())
        return;
    const QString reason = error == QSerialPort::ResourceError
                               ? port_.errorString()
                               : QStringLiteral("the port cannot be read any more");
    port_.clearError();
    port_.close();
    emit Lost(reason);
}
}  // namespace tavrix

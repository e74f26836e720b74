#include "device/qt_serial_port_io.h"

#ifdef Q_OS_UNIX
#include <poll.h>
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
    if (!port_.isOpen())
        return;
    // Bytes a held line never sent would make the system wait for them at the close.
    DiscardOutput();
    port_.close();
}

bool QtSerialPortIo::Apply(const SerialSettings& settings, Handshaking handshaking,
                           QString* failure) {
    if (!port_.isOpen())
        return true;  // applied when the port opens
    // The settings go to the line one by one: when one is refused, those already set are put
    // back, so the line never runs at settings nobody reports.
    const qint32 baud = port_.baudRate();
    const QSerialPort::DataBits dataBits = port_.dataBits();
    const QSerialPort::Parity parity = port_.parity();
    const QSerialPort::StopBits stopBits = port_.stopBits();
    const QSerialPort::FlowControl flow = port_.flowControl();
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
        port_.setBaudRate(baud);
        port_.setDataBits(dataBits);
        port_.setParity(parity);
        port_.setStopBits(stopBits);
        port_.setFlowControl(flow);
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
    // This never waits for the line: what it cannot take stays pending.
    port_.flush();
    port_.clearError();
    return true;
}

void QtSerialPortIo::DiscardOutput() {
    if (!port_.isOpen())
        return;
    port_.clear(QSerialPort::Output);
    port_.clearError();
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

qint64 QtSerialPortIo::BytesToWrite() const {
    qint64 pending = port_.bytesToWrite();
#ifdef Q_OS_UNIX
    // The system's own output queue: a line held by RTS/CTS keeps the bytes there.
    int queued = 0;
    if (port_.isOpen() && ::ioctl(port_.handle(), TIOCOUTQ, &queued) == 0 && queued > 0)
        pending += queued;
#endif
    return pending;
}

void QtSerialPortIo::DiscardInput() {
    if (!port_.isOpen())
        return;
    port_.clear(QSerialPort::Input);
    port_.readAll();
}

bool QtSerialPortIo::HungUp() const {
#ifdef Q_OS_UNIX
    pollfd watched{static_cast<int>(port_.handle()), POLLIN, 0};
    if (::poll(&watched, 1, 0) < 0)
        return true;
    return (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    return true;
#endif
}

void QtSerialPortIo::OnError(QSerialPort::SerialPortError error) {
    // A terminal whose far end is gone keeps reporting itself readable and every read fails
    // (a read error, or a resource error for a device that vanished): the port is lost.
    // Other errors are reported by the operation that failed.
    if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || !port_.isOpen())
        return;
    // A write the line refuses for now (held by its handshaking) is a resource error too; the
    // port is lost only when the terminal has hung up.
    if (error == QSerialPort::ResourceError && !HungUp()) {
        port_.clearError();
        return;
    }
    const QString reason = error == QSerialPort::ResourceError
                               ? port_.errorString()
                               : QStringLiteral("the port cannot be read any more");
    port_.clearError();
    port_.close();
    emit Lost(reason);
}
}  // namespace tavrix

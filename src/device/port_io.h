#pragma once

// The byte I/O of one serial link: what the program needs of a port and nothing more, so a
// real port, a pseudo-terminal or a fake all plug in the same way. Reads never block; the
// port announces arrivals and its own disappearance.

#include <QByteArray>
#include <QObject>
#include <QString>

#include "device/serial_settings.h"

namespace tavrix {

class PortIo : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // Opens the named port with the given settings; on failure says why in *failure.
    virtual bool Open(const QString& name, const SerialSettings& settings, Handshaking handshaking,
                      QString* failure) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual QString Name() const = 0;
    // Changes the settings of the open port.
    virtual bool Apply(const SerialSettings& settings, Handshaking handshaking,
                       QString* failure) = 0;
    // Raises DTR and RTS where the port has modem-control lines; a port without them
    // (a pseudo-terminal) is left as it is.
    virtual void RaiseModemLines() = 0;

    // Hands the bytes over without waiting for them to leave: a line held by its handshaking
    // keeps them pending (BytesToWrite) until it is released.
    virtual bool Write(const QByteArray& bytes, QString* failure) = 0;
    // Bytes written and not yet taken by the system.
    virtual qint64 BytesToWrite() const = 0;
    // Throws away everything written and not yet sent.
    virtual void DiscardOutput() = 0;
    // Bytes that a read can take now.
    virtual qint64 BytesWaiting() const = 0;
    // Bytes received and not yet taken, including those the system still holds.
    virtual qint64 Backlog() const { return BytesWaiting(); }
    // Takes up to maxBytes of the waiting bytes.
    virtual QByteArray Read(qint64 maxBytes) = 0;
    // Throws away everything received so far.
    virtual void DiscardInput() = 0;

  signals:
    void BytesArrived();
    // The port went away under the program (cable pulled, device gone); it is closed.
    void Lost(const QString& reason);
};

}  // namespace tavrix

/*
 * PortIo over a QSerialPort that the object owns. It forwards readyRead as BytesArrived, turns
 * read errors and hang-ups into a close followed by Lost, and on Unix adds the system's own queues
 * to Backlog and BytesToWrite.
 */
#pragma once

// PortIo on Qt SerialPort.

#include <QSerialPort>

#include "device/port_io.h"

namespace tavrix {

class QtSerialPortIo final : public PortIo {
    Q_OBJECT

  public:
    explicit QtSerialPortIo(QObject* parent = nullptr);

    bool Open(const QString& name, const SerialSettings& settings, Handshaking handshaking,
              QString* failure) override;
    void Close() override;
    bool IsOpen() const override { return port_.isOpen(); }
    QString Name() const override { return name_; }
    bool Apply(const SerialSettings& settings, Handshaking handshaking, QString* failure) override;
    void RaiseModemLines() override;

    bool Write(const QByteArray& bytes, QString* failure) override;
    qint64 BytesToWrite() const override;
    void DiscardOutput() override;
    qint64 BytesWaiting() const override { return port_.bytesAvailable(); }
    qint64 Backlog() const override;
    QByteArray Read(qint64 maxBytes) override { return port_.read(maxBytes); }
    void DiscardInput() override;

  private:
    // Connected to errorOccurred; it acts only on resource and read errors while the port is open.
    void OnError(QSerialPort::SerialPortError error);
    // The terminal reports a hang-up: the device or the far end is gone.
    bool HungUp() const;

    QSerialPort port_;
    // Set by Open before the port opens, so after a failed open Name returns the name that failed.
    QString name_;
};

}  // namespace tavrix

#pragma once

// The serial port as the rest of the program sees it: a port name, a settings text, the
// handshaking, and reads that take an input length of bytes (0 takes all), leaving the rest
// buffered for the next read. The bytes themselves go through a PortIo.

#include <QByteArray>
#include <QString>

#include "device/port_io.h"
#include "device/serial_settings.h"

namespace tavrix {

class CommPort {
  public:
    explicit CommPort(PortIo& io) : io_(io) {}

    PortIo& Io() { return io_; }

    QString PortName() const { return portName_; }
    // Fails while the port is open.
    bool SetPortName(const QString& name, QString* failure = nullptr);

    QString Settings() const { return SerialSettingsText(settings_); }
    // Fails on an invalid text, keeping the previous settings.
    bool SetSettings(const QString& text, QString* failure = nullptr);

    Handshaking GetHandshaking() const { return handshaking_; }
    bool SetHandshaking(Handshaking handshaking, QString* failure = nullptr);

    // Opens the port with the current settings; true when it is open afterwards (an already
    // open port counts as success). Says nothing; the reason of a failure is kept.
    bool OpenPort();
    void Close() { io_.Close(); }
    bool IsOpen() const { return io_.IsOpen(); }
    // Why the last open failed, with the way to access when the user may not use the port.
    QString LastOpenFailure() const;
    // The reason alone, and the way to access alone (empty when rights were not the matter).
    QString LastOpenReason() const { return lastOpenFailure_; }
    QString LastOpenRemedy() const { return lastOpenRemedy_; }

    void RaiseModemLines() { io_.RaiseModemLines(); }

    int InputLength() const { return inputLength_; }
    void SetInputLength(int length) { inputLength_ = length; }
    int RThreshold() const { return rThreshold_; }
    void SetRThreshold(int threshold) { rThreshold_ = threshold; }

    // 0 when the port is closed.
    qint64 InBufferCount() const { return io_.IsOpen() ? io_.BytesWaiting() : 0; }
    qint64 Backlog() const { return io_.IsOpen() ? io_.Backlog() : 0; }
    // Takes input-length bytes (all when the length is 0), fewer only when fewer wait.
    QByteArray Input();
    void DiscardInput() { io_.DiscardInput(); }
    // Hands the bytes to the port; they may still be pending afterwards (OutBufferCount).
    bool Output(const QByteArray& bytes, QString* failure) { return io_.Write(bytes, failure); }
    // 0 when the port is closed.
    qint64 OutBufferCount() const { return io_.IsOpen() ? io_.BytesToWrite() : 0; }
    void DiscardOutput() { io_.DiscardOutput(); }

  private:
    PortIo& io_;
    QString portName_;
    SerialSettings settings_;  // 115200,n,8,1 until stored settings are applied
    Handshaking handshaking_ = Handshaking::None;
    int inputLength_ = 0;
    int rThreshold_ = 0;
    QString lastOpenFailure_;
    QString lastOpenRemedy_;
};

}  // namespace tavrix

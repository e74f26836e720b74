#pragma once

// The thread that waits for the board's input reports. It blocks in the connection's read
// with a short time-out, so a stop request is seen within that time, and hands every report
// to the thread that owns the reader through a queued signal.

#include <QByteArray>
#include <QObject>
#include <stop_token>
#include <thread>

#include "device/hid_backend.h"

namespace tavrix {

class HidReader : public QObject {
    Q_OBJECT

  public:
    static constexpr int kReadTimeoutMs = 50;
    static constexpr int kReportBytes = 64;

    // The connection must outlive the reader.
    explicit HidReader(HidConnection& connection, QObject* parent = nullptr);
    // Stops the thread and waits for it.
    ~HidReader() override;
    HidReader(const HidReader&) = delete;
    HidReader& operator=(const HidReader&) = delete;

    // Starts reading; connect to the signals first.
    void Start();

  signals:
    // Emitted on the reader thread: connect with a queued connection.
    void ReportRead(const QByteArray& data);
    // The device failed or went away; the thread has ended.
    void Failed();

  private:
    void Run(std::stop_token stop);

    HidConnection& connection_;
    std::jthread thread_;
};

}  // namespace tavrix

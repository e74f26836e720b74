#pragma once

// The program's side of the training log. Every set and every later edit goes to the
// station's outbox and from there to the log, on a thread of its own that owns both
// connections: the user interface never waits for a disk or a network. What still waits, and
// why, is told through statusChanged; the outbox is sent again at start-up, at each new set
// and every minute.

#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <functional>
#include <vector>

#include "engine/history.h"
#include "log/log_store.h"
#include "log/logged_set.h"
#include "log/outbox.h"

namespace tavrix {

class LogWorker;

struct LogStatus {
    int waiting = 0;
    QString why;       // why entries wait; empty when none does
    QString readOnly;  // the reason the log is read-only, when it is
    // "Log: 3 sets waiting (why)"; empty when nothing waits and the log is writable.
    QString Text() const;
};

class TrainingLog : public QObject {
    Q_OBJECT

  public:
    // `uri` names the log (see ParseLogUri); `outboxPath` the station's outbox file.
    TrainingLog(QString uri, QString outboxPath, QObject* parent = nullptr);
    // Lets the log's thread finish what it was given (the last set is in the outbox then),
    // then stops it.
    ~TrainingLog() override;

    QString Uri() const { return uri_; }
    // Takes the set; it is on its way at once and in the outbox before anything else happens.
    void Log(const LoggedSet& set);
    void Edit(const LogEdit& edit);
    void SyncNow();
    const LogStatus& Status() const { return status_; }

    // Reads for the history window; the answers come as athletesRead and historyRead.
    void RequestAthletes();
    void RequestHistory(const QString& team, const QString& athlete);

    // Waits until the log's thread has done everything asked of it so far (tests, the end).
    void WaitForIdle();

    static constexpr int kSyncIntervalMs = 60 * 1000;
    // The time between two sends of what waits: a minute, unless a test asks for less.
    void SetSyncInterval(int milliseconds) { timer_.setInterval(milliseconds); }

  signals:
    void statusChanged(const QString& text);
    // After every attempt to send the outbox.
    void synced(int sent, int waiting);
    void athletesRead(const std::vector<TeamAthlete>& athletes, const QString& error);
    void historyRead(const QString& team, const QString& athlete, const History& history,
                     const QString& error);

  private:
    friend class LogWorker;
    void Post(std::function<void(LogWorker&)> job);
    void TakeStatus(const LogStatus& status, int sent);

    QString uri_;
    QThread thread_;
    LogWorker* worker_ = nullptr;
    QTimer timer_;
    LogStatus status_;
};

}  // namespace tavrix

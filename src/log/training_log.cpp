/*
 * Runs the training log on a QThread of its own. TrainingLog lives on the caller's thread and only
 * posts jobs to a LogWorker moved to that thread. The worker puts each set or edit into the
 * outbox, sends the outbox to the LogStore, and answers through queued calls back to TrainingLog,
 * which turns them into signals. Jobs run one at a time in the order posted, so an edit follows
 * the set it changes. Both connections are opened when first needed, and the log is opened again
 * after a failure closes it.
 */
#include "log/training_log.h"

#include <QMetaObject>
#include <QPointer>
#include <atomic>

namespace tavrix {

namespace {
// Numbers the workers of this process so that each gets connection names of its own, since Qt SQL
// connection names must be unique within a process.
std::atomic<int> connectionCount{0};
}

// Lives on the log's thread and owns its two connections.
class LogWorker : public QObject {
  public:
    LogWorker(TrainingLog* owner, QString uri, QString outboxPath)
        : owner_(owner),
          uri_(std::move(uri)),
          outboxPath_(std::move(outboxPath)),
          tag_(QString::number(++connectionCount)),
          outbox_(QStringLiteral("tavrix-outbox-") + tag_),
          store_(QStringLiteral("tavrix-log-") + tag_) {}

    void Take(const LogEntry& entry) {
        QString error;
        // If the outbox cannot be opened or written, the entry goes straight to the log; only when
        // that also fails is the entry dropped, and the status then counts it as one more than the
        // outbox holds.
        if (!OutboxReady(&error) || !outbox_.Put(entry, &error)) {
            // No outbox (a full disk, a folder that went away): straight to the log, which
            // is as good once it has answered.
            QString direct;
            const bool stored =
                LogReady(&direct) &&
                (std::holds_alternative<LoggedSet>(entry)
                     ? store_.Store(std::get<LoggedSet>(entry), &direct) != StoreResult::Failed
                     : store_.Apply(std::get<LogEdit>(entry), &direct));
            if (!stored) {
                Report({outbox_.Count() + 1,
                        QStringLiteral("the outbox cannot be written (%1) and the log did not "
                                       "take the set (%2)")
                            .arg(error, direct),
                        {}},
                       0);
                return;
            }
        }
        // Reached after either path, so whatever already waits in the outbox is sent along with
        // the new entry.
        Send();
    }

    void Send() {
        QString error;
        if (!OutboxReady(&error)) {
            Report({0, QStringLiteral("the outbox cannot be opened: ") + error, {}}, 0);
            return;
        }
        // With nothing waiting, only the read-only reason is reported, and the log is not opened.
        if (outbox_.Count() == 0) {
            Report({0, {}, store_.ReadOnlyReason()}, 0);
            return;
        }
        if (!LogReady(&error)) {
            Report({outbox_.Count(), error, {}}, 0);
            return;
        }
        const SyncOutcome outcome = SendOutbox(outbox_, store_);
        // A failure may be a connection that broke: the next try opens it again.
        if (outcome.waiting > 0 && !store_.ReadOnly())
            store_.Close();
        Report({outcome.waiting, outcome.why, store_.ReadOnlyReason()}, outcome.sent);
    }

    // At start-up: what an earlier run left waiting is sent; with nothing waiting the log is
    // opened all the same, so the first stop finds its connection ready.
    void Start() {
        QString error;
        // Opening the log here may fail; that error is not reported, and the next Send tries
        // again.
        if (OutboxReady(&error) && outbox_.Count() == 0) {
            LogReady(&error);
            Report({0, {}, store_.ReadOnlyReason()}, 0);
            return;
        }
        Send();
    }

    void ReadAthletes() {
        std::vector<TeamAthlete> athletes;
        QString error;
        if (LogReady(&error))
            store_.Athletes(&athletes, &error);
        // The reply is queued to the owner's thread with copies of the list and the error, so the
        // signal is emitted there; a failed open gives an empty list and the open's error.
        QMetaObject::invokeMethod(
            owner_, [o = owner_, athletes, error] { emit o->athletesRead(athletes, error); },
            Qt::QueuedConnection);
    }

    void ReadHistory(const QString& team, const QString& athlete) {
        History history;
        QString error;
        // A failed read closes the log so that the next request opens a fresh connection; the
        // history is sent back as it stands, together with the error.
        if (LogReady(&error) && !store_.ReadHistory(team, athlete, &history, &error))
            store_.Close();
        QMetaObject::invokeMethod(
            owner_,
            [o = owner_, team, athlete, history, error] {
                emit o->historyRead(team, athlete, history, error);
            },
            Qt::QueuedConnection);
    }

  private:
    bool OutboxReady(QString* error) {
        if (outboxOpen_)
            return true;
        // Once opened, the outbox stays open; a failed open is tried again on the next call.
        outboxOpen_ = outbox_.Open(outboxPath_, error);
        return outboxOpen_;
    }

    bool LogReady(QString* error) {
        if (store_.IsOpen())
            return true;
        LogTarget target;
        // The URI is parsed at every open, so an invalid one fails each time with the parser's
        // error.
        if (!ParseLogUri(uri_, &target, error))
            return false;
        if (!store_.Open(target, error)) {
            *error = (target.IsLocal() ? QStringLiteral("the log cannot be opened: ")
                                       : QStringLiteral("the club server cannot be reached: ")) +
                     *error;
            return false;
        }
        QString notWarmed;  // only slower: the first stop looks the names up itself
        // A failure of Warm is ignored, and the open still counts as ready.
        store_.Warm(&notWarmed);
        return true;
    }

    void Report(const LogStatus& status, int sent) {
        // Queued to the owner's thread, so TakeStatus and the signals it emits never run on the
        // log's thread.
        QMetaObject::invokeMethod(
            owner_, [o = owner_, status, sent] { o->TakeStatus(status, sent); },
            Qt::QueuedConnection);
    }

    TrainingLog* owner_;
    QString uri_, outboxPath_, tag_;
    Outbox outbox_;
    LogStore store_;
    bool outboxOpen_ = false;
};

// With waiting 3, why empty and readOnly "disk full", this gives "Log: 3 sets waiting (disk
// full)"; why wins over readOnly when set, and simplified() folds line breaks into single spaces.
QString LogStatus::Text() const {
    QString text;
    if (waiting > 0) {
        text = waiting == 1 ? QStringLiteral("Log: 1 set waiting")
                            : QStringLiteral("Log: %1 sets waiting").arg(waiting);
        const QString reason = why.isEmpty() ? readOnly : why;
        if (!reason.isEmpty())
            text += QStringLiteral(" (%1)").arg(reason.simplified());
    } else if (!readOnly.isEmpty()) {
        text = QStringLiteral("Log: read-only (%1)").arg(readOnly.simplified());
    }
    return text;
}

TrainingLog::TrainingLog(QString uri, QString outboxPath, QObject* parent)
    : QObject(parent), uri_(std::move(uri)) {
    thread_.setObjectName(QStringLiteral("training log"));
    // The worker has no parent, which moveToThread requires, and it is deleted through deleteLater
    // once the thread finishes.
    worker_ = new LogWorker(this, uri_, std::move(outboxPath));
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
    // The timer runs on this object's thread and only posts a Send each time it fires.
    timer_.setInterval(kSyncIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &TrainingLog::SyncNow);
    timer_.start();
    // Posted after the thread starts, so Start is the worker's first job.
    Post([](LogWorker& w) { w.Start(); });
}

TrainingLog::~TrainingLog() {
    timer_.stop();
    // Every job posted so far, the last Log included, finishes before the thread is told to quit.
    WaitForIdle();
    thread_.quit();
    thread_.wait();
}

void TrainingLog::Post(std::function<void(LogWorker&)> job) {
    LogWorker* worker = worker_;
    // The job runs in the worker's event loop on its thread, after every job posted before it.
    QMetaObject::invokeMethod(
        worker, [worker, job = std::move(job)] { job(*worker); }, Qt::QueuedConnection);
}

void TrainingLog::Log(const LoggedSet& set) {
    Post([set](LogWorker& w) { w.Take(set); });
}

void TrainingLog::Edit(const LogEdit& edit) {
    Post([edit](LogWorker& w) { w.Take(edit); });
}

void TrainingLog::SyncNow() {
    Post([](LogWorker& w) { w.Send(); });
}

void TrainingLog::RequestAthletes() {
    Post([](LogWorker& w) { w.ReadAthletes(); });
}

void TrainingLog::RequestHistory(const QString& team, const QString& athlete) {
    Post([team, athlete](LogWorker& w) { w.ReadHistory(team, athlete); });
}

void TrainingLog::WaitForIdle() {
    // Returns once an empty job, queued behind all earlier ones, has run; it must not be called on
    // the log's thread itself, where a blocking queued call deadlocks.
    if (thread_.isRunning())
        QMetaObject::invokeMethod(
            worker_, [] {}, Qt::BlockingQueuedConnection);
}

void TrainingLog::TakeStatus(const LogStatus& status, int sent) {
    const QString before = status_.Text();
    status_ = status;
    // statusChanged fires only when the shown text differs, while synced fires on every report.
    if (status_.Text() != before)
        emit statusChanged(status_.Text());
    emit synced(sent, status.waiting);
}

}  // namespace tavrix

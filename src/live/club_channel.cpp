#include "live/club_channel.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <optional>

#include "live/live_server.h"

namespace tavrix {

namespace {

constexpr int kCheckMs = 2000;
constexpr int kFirstRetryMs = 500;
constexpr int kLongestRetryMs = 8000;
// PostgreSQL takes no longer notification; anything near it is not a station's.
constexpr int kLargestPayloadBytes = 8000;

std::atomic<int> channelCount{0};

QString Reason(const QSqlError& e) {
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return text.simplified().isEmpty() ? QStringLiteral("no answer") : text.simplified();
}

}  // namespace

// Lives on the channel's thread and owns its one connection, which both listens and publishes.
class ClubChannelWorker : public QObject {
  public:
    ClubChannelWorker(ClubChannel* owner, LogTarget target)
        : owner_(owner),
          target_(std::move(target)),
          connectionName_(QStringLiteral("tavrix-club-") + QString::number(++channelCount)),
          check_(this),
          retry_(this) {
        check_.setInterval(kCheckMs);
        connect(&check_, &QTimer::timeout, this, &ClubChannelWorker::Check);
        retry_.setSingleShot(true);
        connect(&retry_, &QTimer::timeout, this, &ClubChannelWorker::Connect);
    }
    ~ClubChannelWorker() override { Drop(); }

    void Start() {
        check_.start();
        Connect();
    }

    void Take(const StationState& state) {
        latest_ = state;
        // States that came while the thread was busy are sent once, the latest.
        if (!sendQueued_) {
            sendQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                sendQueued_ = false;
                SendLatest();
            });
        }
    }

  private:
    void Connect() {
        Drop();
        db_ = DatabaseFor(target_, connectionName_);
        // A server that vanishes without closing its connections (a cable pulled, a machine
        // off) is found by the kernel within seconds instead of the system's hours.
        db_.setConnectOptions(db_.connectOptions() +
                              QStringLiteral(";keepalives=1;keepalives_idle=5;"
                                             "keepalives_interval=2;keepalives_count=3;"
                                             "tcp_user_timeout=10000"));
        if (!db_.open())
            return Unlinked(Reason(db_.lastError()));
        QSqlDriver* driver = db_.driver();
        connect(driver, &QSqlDriver::notification, this, &ClubChannelWorker::TakeNotification);
        if (!driver->subscribeToNotification(QString::fromLatin1(ClubChannel::kChannelName)))
            return Unlinked(Reason(driver->lastError()));
        retryMs_ = kFirstRetryMs;
        owner_->linked_ = true;
        emit owner_->linkChanged(true, {});
        // The boards learn at once that this station is (back) there.
        SendLatest();
    }

    void TakeNotification(const QString& name, QSqlDriver::NotificationSource source,
                          const QVariant& payload) {
        if (name != QLatin1String(ClubChannel::kChannelName) || source == QSqlDriver::SelfSource)
            return;
        const QByteArray message = payload.toString().toUtf8();
        if (message.isEmpty() || message.size() > kLargestPayloadBytes)
            return;
        emit owner_->stationMessage(message);
    }

    void Check() {
        if (!db_.isValid())
            return;  // the retry is due
        // The driver sees a connection libpq found closed (the server stopped, the network
        // gone) as no longer open.
        if (!db_.isOpen())
            return Unlinked(QStringLiteral("the connection to the club's server was closed"));
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (latest_ && now - sentAtMs_ >= kStationPresenceMs) {
            SendLatest();  // which looks at the link too
            return;
        }
        // Also lets libpq read what the server sent, a closed connection among it.
        QSqlQuery probe(db_);
        if (!probe.exec(QStringLiteral("SELECT 1")) || !probe.next())
            Unlinked(Reason(probe.lastError()));
    }

    void SendLatest() {
        if (!latest_ || !db_.isValid())
            return;
        if (!db_.isOpen())
            return Unlinked(QStringLiteral("the connection to the club's server was closed"));
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QByteArray message = ClubMessage(*latest_, now);
        if (message.isEmpty())
            return;
        QSqlQuery notify(db_);
        // The payload is a bound value: nothing a name holds ever reaches the statement.
        notify.prepare(QStringLiteral("SELECT pg_notify(?, ?)"));
        notify.addBindValue(QString::fromLatin1(ClubChannel::kChannelName));
        notify.addBindValue(QString::fromUtf8(message));
        if (!notify.exec() || !notify.next())
            return Unlinked(Reason(notify.lastError()));
        sentAtMs_ = now;
    }

    void Unlinked(const QString& why) {
        Drop();
        if (owner_->linked_.exchange(false) || !toldDown_) {
            toldDown_ = true;
            qWarning("The club server's live link is down: %s", qPrintable(why));
            emit owner_->linkChanged(false, why);
        }
        retry_.start(retryMs_);
        retryMs_ = std::min(retryMs_ * 2, kLongestRetryMs);
    }

    void Drop() {
        if (db_.isValid()) {
            if (QSqlDriver* driver = db_.driver())
                driver->disconnect(this);
            db_.close();
            db_ = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName_);
        }
    }

    ClubChannel* owner_;
    LogTarget target_;
    QString connectionName_;
    QSqlDatabase db_;
    QTimer check_;
    QTimer retry_;
    int retryMs_ = kFirstRetryMs;
    bool toldDown_ = false;
    std::optional<StationState> latest_;
    bool sendQueued_ = false;
    qint64 sentAtMs_ = 0;
};

ClubChannel::ClubChannel(const LogTarget& target, QObject* parent)
    : QObject(parent), worker_(new ClubChannelWorker(this, target)) {
    thread_.setObjectName(QStringLiteral("club live link"));
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
    ClubChannelWorker* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->Start(); }, Qt::QueuedConnection);
}

ClubChannel::~ClubChannel() {
    thread_.quit();
    thread_.wait();
}

void ClubChannel::Publish(const StationState& state) {
    ClubChannelWorker* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker, state] { worker->Take(state); }, Qt::QueuedConnection);
}

}  // namespace tavrix

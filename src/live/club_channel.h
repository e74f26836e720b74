#pragma once

// Every station of a club's training log on one team board. Each station publishes its live
// state through the club's PostgreSQL server (NOTIFY on one channel), and hears every other
// station's (LISTEN on it), on a connection and a thread of their own: the live path only
// hands over a copy, and a server that is slow or gone costs it nothing.
//
// The link mends itself: a lost connection is found by a small query every two seconds (or a
// failed publish), and opened and subscribed again, sooner at first, then every eight seconds.
// The latest state of this station is sent again once linked, and every kStationPresenceMs
// while nothing happens, so the boards know it is still there.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>

#include "live/station_state.h"
#include "log/log_target.h"

namespace tavrix {

class ClubChannelWorker;

class ClubChannel : public QObject {
    Q_OBJECT

  public:
    // The notification channel of the live states, one per database.
    static constexpr const char* kChannelName = "tavrix_live";

    // target: a club's PostgreSQL server (a local log has no other station to hear).
    explicit ClubChannel(const LogTarget& target, QObject* parent = nullptr);
    ~ClubChannel() override;

    // This station's state; the latest wins when several wait. Any thread.
    void Publish(const StationState& state);
    bool Linked() const { return linked_; }

  signals:
    // Another station's message, as it came (the board reads and checks it). Emitted on the
    // channel's thread: connect it queued, or to an object of another thread.
    void stationMessage(const QByteArray& message);
    // The link came up or went down (with the reason); emitted on the channel's thread.
    void linkChanged(bool linked, const QString& why);

  private:
    friend class ClubChannelWorker;

    QThread thread_;
    ClubChannelWorker* worker_;
    std::atomic<bool> linked_{false};
};

}  // namespace tavrix

#pragma once

// The live pages in the program: the server on its own thread, this station's feed, the
// settings they keep (on or off, where they listen, the access key, the station's name) and
// the Settings menu's "Live view in a browser...". Off until switched on there, or given for
// one run on the command line.

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QThread>
#include <memory>
#include <optional>

#include "live/live_endpoint.h"
#include "live/station_state.h"

class QDialog;
class QAction;

namespace tavrix {

class AcquisitionSession;
class ClubChannel;
class LiveFeed;
class LiveServer;
class LiveViewDialog;
class SetInsight;
struct TestParameters;

struct LiveViewSettings {
    bool on = false;
    LiveEndpoint endpoint;
    QString key;
    QString station;

    static LiveViewSettings Load(QSettings& settings);
    void Save(QSettings& settings) const;
};

class LiveView : public QObject {
    Q_OBJECT

  public:
    // Hooks itself to the set's repetitions and the acquisition's starts and stops.
    LiveView(AcquisitionSession& session, SetInsight& insight, const TestParameters& test,
             QSettings& settings, QObject* parent = nullptr);
    ~LiveView() override;

    // For this run only, whatever the settings say (the command line's --live-view).
    void ServeForThisRun(const LiveEndpoint& endpoint);
    // The station's name for this run only (the command line's --station).
    void NameStationForThisRun(const QString& name);
    // With a club's log on a PostgreSQL server, this station's states also go to the other
    // stations writing to it, and theirs come to this station's team board; with any other
    // log, this station alone. Called again whenever the log changes.
    void ShareThroughClubLog(const QString& logUri);
    ClubChannel* Club() const { return club_.get(); }
    // Puts settings in force and keeps them for the next start.
    void Apply(const LiveViewSettings& settings);
    const LiveViewSettings& InForce() const { return inForce_; }

    bool Serving() const { return port_ != 0; }
    quint16 Port() const { return port_; }
    QString LastError() const { return error_; }
    // The address of a page ("/" or "/team") as a browser reaches it; empty while not serving.
    QString PageUrl(const QString& path) const;

    // The menu item "Live view in a browser..." shows the dialog, a child of dialogParent.
    void UseMenuItem(QAction& item, QWidget* dialogParent);
    void ShowDialog(QWidget* parent);
    LiveViewDialog* Dialog() const;

    LiveServer& Server() { return *server_; }
    LiveFeed& Feed() { return *feed_; }

  signals:
    // Serving started, stopped or failed: Serving(), Port() and LastError() tell.
    void servingChanged();

  private:
    void Start(const LiveViewSettings& settings);
    void Publish(const StationState& state);
    void StopServing();

    AcquisitionSession& session_;
    QSettings& settings_;
    QThread thread_;
    LiveServer* server_;
    LiveFeed* feed_;
    std::unique_ptr<ClubChannel> club_;
    QString clubUri_;
    QString stationForThisRun_;
    LiveViewSettings inForce_;
    quint16 port_ = 0;
    QString error_;
    QPointer<QDialog> dialog_;
};

}  // namespace tavrix

/*
 * Keeps the live pages' settings in QSettings and runs them. A LiveServer lives on its own thread,
 * and every call into it is queued from here. A LiveFeed stays on this thread, hearing repetitions
 * and acquisition runs, and each state it produces goes to the server and, when a club log is in
 * use, to a ClubChannel. Start and StopServing only queue Listen or Close. Serving() becomes true
 * only when the server's listening signal sets port_, and listenFailed records the error instead.
 * A single settings dialog is created on demand and reused while open.
 */
#include "live/live_view.h"

#include <QAction>
#include <QHostInfo>

#include "engine/acquisition_session.h"
#include "insight/set_insight.h"
#include "live/access_key.h"
#include "live/club_channel.h"
#include "live/live_feed.h"
#include "live/live_server.h"
#include "live/live_view_dialog.h"
#include "live/request_head.h"
#include "log/log_target.h"

namespace tavrix {

namespace {

const QString kOnKey = QStringLiteral("LiveView/On");
const QString kAddressKey = QStringLiteral("LiveView/Address");
const QString kPortKey = QStringLiteral("LiveView/Port");
const QString kAccessKey = QStringLiteral("LiveView/AccessKey");
const QString kStationKey = QStringLiteral("LiveView/Station");

}  // namespace

LiveViewSettings LiveViewSettings::Load(QSettings& settings) {
    LiveViewSettings s;
    s.on = settings.value(kOnKey, false).toBool();
    QHostAddress address;
    // An unreadable or missing address leaves the default loopback address.
    if (address.setAddress(settings.value(kAddressKey).toString()))
        s.endpoint.address = address;
    const int port = settings.value(kPortKey, kDefaultLivePort).toInt();
    // Port 0 and out-of-range values are both refused here and keep 8080, so a stored setting
    // never asks for an arbitrary port.
    if (port > 0 && port <= 65535)
        s.endpoint.port = static_cast<quint16>(port);
    s.key = settings.value(kAccessKey).toString();
    // A missing or malformed key is replaced by a fresh one. It is kept only once Save runs.
    if (!IsKeyShaped(s.key.toStdString()))
        s.key = NewAccessKey();
    // Trimmed and cut to 60 characters, as NameStationForThisRun does. An empty name falls back to
    // this computer's host name.
    s.station = settings.value(kStationKey).toString().trimmed().left(60);
    if (s.station.isEmpty())
        s.station = QHostInfo::localHostName();
    return s;
}

void LiveViewSettings::Save(QSettings& settings) const {
    settings.setValue(kOnKey, on);
    // Stored as text that Load's setAddress can parse back.
    settings.setValue(kAddressKey, AddressText(endpoint.address));
    settings.setValue(kPortKey, endpoint.port);
    settings.setValue(kAccessKey, key);
    settings.setValue(kStationKey, station);
}

// server_ has no parent, so it can be moved to another thread. It is deleted by deleteLater once
// that thread finishes.
LiveView::LiveView(AcquisitionSession& session, SetInsight& insight, const TestParameters& test,
                   QSettings& settings, QObject* parent)
    : QObject(parent),
      session_(session),
      settings_(settings),
      server_(new LiveServer()),
      inForce_(LiveViewSettings::Load(settings)) {
    thread_.setObjectName(QStringLiteral("Live pages"));
    server_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, server_, &QObject::deleteLater);
    thread_.start();
    connect(server_, &LiveServer::listening, this, [this](quint16 port) {
        port_ = port;
        error_.clear();
        qInfo("Live pages: %s and %s", qPrintable(PageUrl(QStringLiteral("/"))),
              qPrintable(PageUrl(QStringLiteral("/team"))));
        // feed_ is assigned further down, but this runs only after a queued Listen from Start,
        // which is called once feed_ exists.
        feed_->PublishNow();
        emit servingChanged();
    });
    connect(server_, &LiveServer::listenFailed, this, [this](const QString& error) {
        port_ = 0;
        error_ = error;
        qWarning("The live pages could not be served: %s", qPrintable(error));
        emit servingChanged();
    });

    // The feed runs where the repetitions are found; the server and the club's link only ever
    // get copies, queued.
    feed_ = new LiveFeed(
        test, [this](const StationState& state) { Publish(state); }, this);
    feed_->SetStationName(inForce_.station);
    if (QAction* propulsive = insight.PropulsiveAction()) {
        feed_->SetPropulsive(propulsive->isChecked());
        connect(propulsive, &QAction::toggled, feed_, &LiveFeed::SetPropulsive);
    }
    insight.AddListener(*feed_);
    // Cleared again first in the destructor, so the session stops calling the feed before anything
    // is torn down.
    session_.SetRunListener(feed_);
    if (inForce_.on)
        Start(inForce_);
}

LiveView::~LiveView() {
    // Order: the acquisition is cut off from the feed, then the club link goes, then the server's
    // thread is stopped and waited for, which also deletes the server there.
    session_.SetRunListener(nullptr);
    club_.reset();
    thread_.quit();
    thread_.wait();
}

void LiveView::Publish(const StationState& state) {
    // The pointer and the state are copied into the closure, so the call on the server's thread
    // works on its own copy, never on the feed's state.
    LiveServer* server = server_;
    QMetaObject::invokeMethod(
        server, [server, state] { server->TakeLocalStation(state); }, Qt::QueuedConnection);
    if (club_)
        club_->Publish(state);
}

void LiveView::NameStationForThisRun(const QString& name) {
    stationForThisRun_ = name.trimmed().left(60);
    // A name that is empty after trimming changes nothing, and the settings' name stays in use.
    if (!stationForThisRun_.isEmpty())
        feed_->SetStationName(stationForThisRun_);
}

void LiveView::ShareThroughClubLog(const QString& logUri) {
    LogTarget target;
    const bool club = ParseLogUri(logUri, &target, nullptr) && !target.IsLocal();
    // The same club log already linked: nothing to redo.
    if (club && club_ && logUri == clubUri_)
        return;
    LiveServer* server = server_;
    if (club_) {
        club_.reset();
        // The old channel goes first; the server then drops the other stations and the club flag.
        QMetaObject::invokeMethod(
            server, [server] { server->LeaveClub(); }, Qt::QueuedConnection);
    }
    clubUri_.clear();
    if (!club)
        return;
    clubUri_ = logUri;
    club_ = std::make_unique<ClubChannel>(target);
    // Both come on the link's thread and go on, queued, to the server's.
    connect(club_.get(), &ClubChannel::stationMessage, server_, &LiveServer::TakeStationMessage);
    connect(club_.get(), &ClubChannel::linkChanged, server_,
            [server](bool linked, const QString&) { server->SetClubLink(linked); });
    // Sent at once so the other stations see this one without waiting for its next repetition or
    // state change.
    club_->Publish(feed_->Current());
}

void LiveView::ServeForThisRun(const LiveEndpoint& endpoint) {
    // Unlike Apply, nothing is saved: the stored settings are untouched for the next start.
    LiveViewSettings s = inForce_;
    s.on = true;
    s.endpoint = endpoint;
    Start(s);
}

void LiveView::Apply(const LiveViewSettings& settings) {
    settings.Save(settings_);
    // A name given for this run wins over the settings' one.
    if (stationForThisRun_.isEmpty())
        feed_->SetStationName(settings.station);
    if (settings.on)
        Start(settings);
    else {
        // Set here because Start, which sets it otherwise, is not called.
        inForce_ = settings;
        StopServing();
    }
}

void LiveView::Start(const LiveViewSettings& settings) {
    inForce_ = settings;
    // Not serving until the server's listening signal brings the real port, which matters when the
    // port asked for is 0.
    port_ = 0;
    const LiveEndpoint endpoint = settings.endpoint;
    // Loopback listens without a key; any other address requires one.
    const bool needsKey = endpoint.NeedsKey();
    const QString key = settings.key;
    LiveServer* server = server_;
    QMetaObject::invokeMethod(
        server,
        [server, endpoint, needsKey, key] {
            server->Listen(endpoint.address, endpoint.port, needsKey, key);
        },
        Qt::QueuedConnection);
}

void LiveView::StopServing() {
    LiveServer* server = server_;
    QMetaObject::invokeMethod(
        server, [server] { server->Close(); }, Qt::QueuedConnection);
    // The state is cleared and announced at once, before the server has actually closed.
    port_ = 0;
    error_.clear();
    emit servingChanged();
}

QString LiveView::PageUrl(const QString& path) const {
    if (!Serving())
        return {};
    // port_ is the port really bound, not the one asked for.
    return PageAddress(inForce_.endpoint, port_, path, inForce_.key);
}

void LiveView::UseMenuItem(QAction& item, QWidget* dialogParent) {
    connect(&item, &QAction::triggered, this, [this, dialogParent] { ShowDialog(dialogParent); });
}

LiveViewDialog* LiveView::Dialog() const {
    // Null once the dialog has closed: it deletes itself on close and the QPointer clears.
    return static_cast<LiveViewDialog*>(dialog_.data());
}

void LiveView::ShowDialog(QWidget* parent) {
    // One dialog at a time; parent only applies when it is created.
    if (!dialog_) {
        dialog_ = new LiveViewDialog(*this, parent);
        dialog_->setAttribute(Qt::WA_DeleteOnClose);
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

}  // namespace tavrix

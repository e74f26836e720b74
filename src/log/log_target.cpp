/*
 * Turns the log's location between its URI text and a LogTarget, and from a LogTarget into a Qt
 * database handle that is not yet opened. ParseLogUri checks every part a PostgreSQL URI may carry
 * against a closed list or a pattern, because DatabaseFor later joins those parts into libpq
 * options without quoting them. Uri() writes a target back as text. EffectiveLogUri and the
 * Configured helpers pick the URI from a --log value or from the settings, and add the settings'
 * sslmode to a server URI that names none.
 */
#include "log/log_target.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace tavrix {

namespace {

// The sslmode values libpq accepts: a URI's sslmode must be one of these, and a settings value
// that is not one of them falls back to prefer.
const QStringList kSslModes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                               QStringLiteral("prefer"),    QStringLiteral("require"),
                               QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

// What may stand in a name handed to libpq's connection options, which are not quoted.
bool IsPlainName(const QString& text) {
    // One to 63 letters, digits, underscores, dots or hyphens, so no space, '=' or ';' can end the
    // option and start another.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]{1,63}$"));
    return plain.match(text).hasMatch();
}

// Slashes, colons and brackets are let through for socket folders and IPv6 addresses, but as in
// IsPlainName, no space or ';' passes.
bool IsHost(const QString& text) {
    // A host name, an IPv4 or IPv6 address, or the folder of a unix socket.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9_.:/\\[\\]-]{1,255}$"));
    return host.match(text).hasMatch();
}

// Sets the reason only when the caller asked for one (EffectiveLogUri passes null) and always
// returns false, so a check can return its result directly.
bool Refuse(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

}  // namespace

QString LogTarget::Uri() const {
    if (kind == LogKind::Sqlite)
        return QStringLiteral("sqlite:") + sqlitePath;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    QUrlQuery query;
    // A socket folder cannot sit in a URL's host part, so it is written as a host query item
    // instead.
    if (host.startsWith(QLatin1Char('/')))
        query.addQueryItem(QStringLiteral("host"), host);
    else
        url.setHost(host);
    // Port 0 means none was named: no port is written and libpq's default applies.
    if (port > 0)
        url.setPort(port);
    url.setUserName(user);
    if (!database.isEmpty())
        url.setPath(QLatin1Char('/') + database);
    if (!sslMode.isEmpty())
        query.addQueryItem(QStringLiteral("sslmode"), sslMode);
    if (!service.isEmpty())
        query.addQueryItem(QStringLiteral("service"), service);
    url.setQuery(query);
    return url.toString();
}

bool ParseLogUri(const QString& uri, LogTarget* target, QString* error) {
    LogTarget t;
    const QString text = uri.trimmed();
    // "sqlite:" is 7 characters, so "sqlite:/srv/log.sqlite" gives the path "/srv/log.sqlite";
    // whatever follows the prefix is kept as it stands, relative or not.
    if (text.startsWith(QStringLiteral("sqlite:"))) {
        t.kind = LogKind::Sqlite;
        t.sqlitePath = text.mid(7);
        if (t.sqlitePath.isEmpty())
            return Refuse(error, QStringLiteral("\"sqlite:\" needs the path of the log's file."));
        *target = t;
        return true;
    }
    if (!text.startsWith(QStringLiteral("postgresql://")) &&
        !text.startsWith(QStringLiteral("postgres://")))
        return Refuse(error, QStringLiteral("A log is \"sqlite:PATH\" or a PostgreSQL URI such "
                                            "as \"postgresql://tavrix@clubhost/tavrix\"."));
    // StrictMode makes QUrl refuse malformed text instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return Refuse(error, QStringLiteral("Not a valid URI: %1").arg(url.errorString()));
    // This catches a password in the user-info part; a password given as a query item is refused
    // in the loop below.
    if (!url.password().isEmpty())
        return Refuse(error,
                      QStringLiteral("Tavrix keeps no password: leave it out of the URI and put "
                                     "it in ~/.pgpass, a service file or PGPASSWORD."));
    t.kind = LogKind::Postgres;
    t.host = url.host();
    // This is 0 when the authority names no port; a port query item below may replace it.
    t.port = url.port(0);
    t.user = url.userName();
    // The path loses its leading slash, so "/tavrix" gives "tavrix", and a URI with no path leaves
    // the name empty for libpq.
    t.database = url.path().mid(1);
    const QUrlQuery query(url);
    // Query items are read in order, so a later host, port, user or dbname replaces the one from
    // the authority or from an earlier item.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QStringLiteral("sslmode")) {
            if (!kSslModes.contains(value))
                return Refuse(error, QStringLiteral("sslmode is one of %1.")
                                         .arg(kSslModes.join(QStringLiteral(", "))));
            t.sslMode = value;
        } else if (key == QStringLiteral("connect_timeout")) {
            bool ok = false;
            const int seconds = value.toInt(&ok);
            if (!ok || seconds < 1 || seconds > 600)
                return Refuse(error, QStringLiteral("connect_timeout is 1 to 600 seconds."));
            t.connectTimeoutS = seconds;
        } else if (key == QStringLiteral("service")) {
            if (!IsPlainName(value))
                return Refuse(error, QStringLiteral("Not a service name: %1").arg(value));
            t.service = value;
        } else if (key == QStringLiteral("host")) {
            t.host = value;
        } else if (key == QStringLiteral("port")) {
            bool ok = false;
            // A port that is not a number becomes -1, so the range check below refuses it instead
            // of treating it as 0.
            t.port = value.toInt(&ok);
            if (!ok)
                t.port = -1;
        } else if (key == QStringLiteral("user")) {
            t.user = value;
        } else if (key == QStringLiteral("dbname")) {
            t.database = value;
        } else if (key == QStringLiteral("password")) {
            return Refuse(error,
                          QStringLiteral("Tavrix keeps no password: leave it out of the URI and "
                                         "put it in ~/.pgpass, a service file or PGPASSWORD."));
        } else {
            return Refuse(error, QStringLiteral("The log's URI takes host, port, user, dbname, "
                                                "sslmode, connect_timeout and service, not %1.")
                                     .arg(key));
        }
    }
    // This runs after the loop, so a host from the authority and one from a query item pass the
    // same pattern; an empty host is left to libpq.
    if (!t.host.isEmpty() && !IsHost(t.host))
        return Refuse(error, QStringLiteral("Not a host name: %1").arg(t.host));
    // Accepts 0 (none named) up to 65535.
    if (t.port < 0 || t.port > 65535)
        return Refuse(error, QStringLiteral("Not a port number."));
    *target = t;
    return true;
}

QString DefaultLogUri(const QString& programFolder) {
    return QStringLiteral("sqlite:") + programFolder + QStringLiteral("/log/training-log.sqlite");
}

QString OutboxPath(const QString& programFolder) {
    return programFolder + QStringLiteral("/log/outbox.sqlite");
}

QString ConfiguredLogUri(const QSettings& settings, const QString& programFolder) {
    const QString uri = settings.value(QLatin1String(kLogUriKey)).toString().trimmed();
    // An empty or blank setting means the program folder's SQLite file.
    return uri.isEmpty() ? DefaultLogUri(programFolder) : uri;
}

QString ConfiguredSslMode(const QSettings& settings) {
    const QString mode = settings.value(QLatin1String(kLogSslModeKey)).toString();
    return kSslModes.contains(mode) ? mode : QStringLiteral("prefer");
}

QString EffectiveLogUri(const QString& given, const QSettings& settings,
                        const QString& programFolder) {
    const QString uri =
        given.trimmed().isEmpty() ? ConfiguredLogUri(settings, programFolder) : given.trimmed();
    LogTarget target;
    // Only a PostgreSQL URI that parses and names no sslmode is changed; an SQLite URI, or one
    // with its own sslmode, comes back as it was given.
    if (!ParseLogUri(uri, &target, nullptr) || target.IsLocal() || !target.sslMode.isEmpty())
        return uri;  // a URI that does not parse is refused where it is opened, with the reason
    return uri + (uri.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
           QStringLiteral("sslmode=") + ConfiguredSslMode(settings);
}

QString DefaultDataFolder() {
    // The environment variable wins whenever it is not empty.
    const QString fromEnvironment = qEnvironmentVariable("TAVRIX_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tavrix");
}

QSqlDatabase DatabaseFor(const LogTarget& target, const QString& connectionName) {
    if (target.kind == LogKind::Sqlite) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        // The file's folder is made first, so that the log can be created on a first run in a new
        // program folder.
        QDir().mkpath(QFileInfo(target.sqlitePath).absolutePath());
        db.setDatabaseName(target.sqlitePath);
        // Another process (tavrix-log, a second instance) may hold the file for a moment.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(target.host);
    if (target.port > 0)
        db.setPort(target.port);
    db.setUserName(target.user);
    db.setDatabaseName(target.database);
    // Every value here was checked against a closed list or a plain-name pattern: the driver
    // hands these options to libpq unquoted.
    QStringList options;
    // connect_timeout is always sent: 5 s unless the URI gave a value from 1 to 600.
    options << QStringLiteral("connect_timeout=%1").arg(target.connectTimeoutS);
    if (!target.sslMode.isEmpty())
        options << QStringLiteral("sslmode=") + target.sslMode;
    if (!target.service.isEmpty())
        options << QStringLiteral("service=") + target.service;
    options << QStringLiteral("application_name=tavrix");
    // The Qt PostgreSQL driver takes its options separated by ';'. Nothing connects until the
    // caller opens the handle.
    db.setConnectOptions(options.join(QLatin1Char(';')));
    return db;
}

}  // namespace tavrix

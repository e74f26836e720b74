#pragma once

// Where the training log is: an SQLite file ("sqlite:PATH") or a PostgreSQL server named by a
// connection URI ("postgresql://tavrix@clubhost/tavrix"). The program never holds a password:
// a URI that carries one is refused, and libpq finds it itself (~/.pgpass, a service file,
// PGPASSWORD).

#include <QSettings>
#include <QSqlDatabase>
#include <QString>

namespace tavrix {

enum class LogKind { Sqlite, Postgres };

struct LogTarget {
    LogKind kind = LogKind::Sqlite;
    QString sqlitePath;
    // PostgreSQL: what the URI names; empty parts are left to libpq's defaults.
    QString host;  // a name, an address or a socket folder
    int port = 0;
    QString user, database;
    QString sslMode;          // disable, allow, prefer, require, verify-ca, verify-full
    int connectTimeoutS = 5;  // a server that is away must not hold the log's thread long
    QString service;          // a section of the service file

    // The URI back, without anything secret (there is nothing secret in it).
    QString Uri() const;
    bool IsLocal() const { return kind == LogKind::Sqlite; }
};

// Reads "sqlite:PATH", "postgresql://[user@][host][:port][/database][?sslmode=...]" (or
// "postgres://"). False with the reason in `error` for anything else, for a password in the
// URI, and for a parameter that is not one of host, port, sslmode, connect_timeout,
// service, user, dbname.
bool ParseLogUri(const QString& uri, LogTarget* target, QString* error);

// The log of a program folder when nothing else is set: "sqlite:<folder>/log/training-log.sqlite".
QString DefaultLogUri(const QString& programFolder);
// The local outbox of sets waiting for the club server.
QString OutboxPath(const QString& programFolder);

// Settings of the log, under "log/": the URI ("log/uri", empty for the default) and the
// sslmode that applies when the URI names none ("log/sslmode", default "prefer").
QString ConfiguredLogUri(const QSettings& settings, const QString& programFolder);
QString ConfiguredSslMode(const QSettings& settings);
// The log to use: `given` (a --log option) when not empty, else the settings' one; a
// PostgreSQL URI without an sslmode takes the settings' sslmode.
QString EffectiveLogUri(const QString& given, const QSettings& settings,
                        const QString& programFolder);
// The program folder when none is given, as the program finds it: $TAVRIX_DATA_DIR or
// ~/.local/share/Tavrix.
QString DefaultDataFolder();
inline constexpr const char* kLogUriKey = "log/uri";
inline constexpr const char* kLogSslModeKey = "log/sslmode";

// A database handle for the target under the connection name given (one connection a
// thread). Nothing is opened yet.
QSqlDatabase DatabaseFor(const LogTarget& target, const QString& connectionName);

}  // namespace tavrix

/*
 * Sets up the server in the constructor: it finds the newest installed bin folder, hands the
 * temporary folder to an unprivileged user when running as root, picks a free loopback port, runs
 * initdb and then Start. After any failure the constructor leaves ok_ false, and diagnostics_
 * holds the reason or the failing tool's output. Every tool call goes through Run, which wraps it
 * in runuser once runAs_ is set. Execute and Scalar open a new uniquely named QPSQL connection for
 * each call and remove it afterwards. The destructor stops the server at once and sweeps away any
 * fixture connections that are still left.
 */
#pragma once

// A real PostgreSQL server for the tests: initdb and pg_ctl of Debian's postgresql in a
// temporary folder, listening on a free loopback port and on a socket in that folder, stopped
// and removed at the end. When the tests run as root the server runs as the unprivileged
// "postgres" user (or "nobody"), as PostgreSQL refuses root. Trust on loopback: no password
// is ever involved.

#include <pwd.h>
#include <unistd.h>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>

namespace tavrix::test {

class PostgresServer {
  public:
    // fsync off by default: the tests do not crash the machine, and it spares the shared disk.
    explicit PostgresServer(bool durable = false) : durable_(durable) {
        bin_ = BinFolder();
        if (bin_.isEmpty() || !dir_.isValid()) {
            diagnostics_ =
                QStringLiteral("PostgreSQL's initdb was not found under /usr/lib/postgresql");
            return;
        }
        // The folder is chowned so the unprivileged user can write the data folder and the socket;
        // a non-empty runAs_ then makes Run start every tool through runuser.
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("postgres");
            if (user == nullptr)
                user = ::getpwnam("nobody");
            if (user == nullptr) {
                diagnostics_ = QStringLiteral("no unprivileged user to run the server");
                return;
            }
            runAs_ = QString::fromLatin1(user->pw_name);
            if (::chown(dir_.path().toLocal8Bit().constData(), user->pw_uid, user->pw_gid) != 0) {
                diagnostics_ = QStringLiteral("cannot hand the folder to %1").arg(runAs_);
                return;
            }
        }
        // The port is chosen before initdb because Start and Uri both read port_.
        port_ = FreePort();
        // initdb makes tavrix_admin the superuser, and Execute and Scalar connect as that user; on
        // failure Run has already filled diagnostics_.
        if (!Run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), DataFolder(), QStringLiteral("-A"), QStringLiteral("trust"),
                  QStringLiteral("-U"), QStringLiteral("tavrix_admin"), QStringLiteral("-E"),
                  QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                  QStringLiteral("--no-sync")}))
            return;
        ok_ = Start();
    }

    ~PostgresServer() {
        // The immediate mode skips the shutdown checkpoint. dir_ is destroyed after this body
        // runs, so the server stops before its folder is removed.
        if (ok_ || running_)
            Run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), DataFolder(), QStringLiteral("-m"),
                                           QStringLiteral("immediate"), QStringLiteral("stop")});
        for (const QString& name : QSqlDatabase::connectionNames()) {
            if (name.startsWith(QStringLiteral("pg-fixture-")))
                QSqlDatabase::removeDatabase(name);
        }
    }

    bool Ok() const { return ok_; }
    QString Diagnostics() const { return diagnostics_; }
    int Port() const { return port_; }

    bool Start() {
        // Each entry becomes a server option, and all of them are joined with spaces into the one
        // -o argument; -k puts the socket in the temporary folder.
        QStringList options = {QStringLiteral("-p %1").arg(port_),
                               QStringLiteral("-k %1").arg(dir_.path()),
                               QStringLiteral("-c listen_addresses=127.0.0.1"),
                               QStringLiteral("-c max_connections=60")};
        if (!durable_)
            options << QStringLiteral("-c fsync=off -c synchronous_commit=off");
        // With -w, pg_ctl returns only once the server accepts connections, so a true result means
        // it is ready; its log goes to server.log in the folder.
        running_ =
            Run(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), DataFolder(), QStringLiteral("-l"),
                 dir_.filePath(QStringLiteral("server.log")), QStringLiteral("-o"),
                 options.join(QLatin1Char(' ')), QStringLiteral("-w"), QStringLiteral("start")});
        return running_;
    }

    bool Stop() {
        // running_ stays true when pg_ctl fails, so the destructor still tries its own stop.
        running_ = !Run(QStringLiteral("pg_ctl"),
                        {QStringLiteral("-D"), DataFolder(), QStringLiteral("-m"),
                         QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
        return !running_;
    }

    // A new, empty database; its URI for the log.
    QString CreateDatabase(const QString& name) {
        // The name goes into the statement as given. The statement runs in the postgres database
        // that initdb creates, and an empty string is returned on failure.
        if (!Execute(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name)))
            return {};
        return Uri(name);
    }
    QString Uri(const QString& database,
                const QString& user = QStringLiteral("tavrix_admin")) const {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3?sslmode=disable")
            .arg(user)
            .arg(port_)
            .arg(database);
    }

    // Runs SQL as the owner, for what the tests set up or look at by themselves.
    bool Execute(const QString& database, const QString& sql, QString* error = nullptr) {
        // A fresh UUID name keeps each call off the program's own connections and off other calls.
        const QString name = QStringLiteral("pg-fixture-") + QUuid::createUuid().toString();
        bool done = false;
        {
            // The handle lives in an inner scope so it is gone before removeDatabase; Qt warns if
            // a connection is removed while a handle still uses it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(port_);
            db.setUserName(QStringLiteral("tavrix_admin"));
            db.setDatabaseName(database);
            if (db.open()) {
                QSqlQuery q(db);
                done = q.exec(sql);
                // On success *error is left as it was.
                if (!done && error)
                    *error = q.lastError().text();
            } else if (error) {
                *error = db.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return done;
    }

    // The first column of the first row of a query, as text; empty when there is none.
    QString Scalar(const QString& database, const QString& sql) {
        const QString name = QStringLiteral("pg-fixture-") + QUuid::createUuid().toString();
        QString value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(port_);
            db.setUserName(QStringLiteral("tavrix_admin"));
            db.setDatabaseName(database);
            if (db.open()) {
                QSqlQuery q(db);
                // next() moves onto the first row. A failed query, an empty result and a NULL
                // value all give an empty string.
                if (q.exec(sql) && q.next())
                    value = q.value(0).toString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return value;
    }

  private:
    static QString BinFolder() {
        // The folders are sorted numerically, largest first, so a folder named 16 wins over 15.
        // Names that toInt cannot read count as 0 and sort last.
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
        for (const QString& v : versions) {
            const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
            // A version folder without initdb is skipped.
            if (QFile::exists(bin + QStringLiteral("/initdb")))
                return bin;
        }
        return {};
    }

    static int FreePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    QString DataFolder() const { return dir_.filePath(QStringLiteral("data")); }

    // For example, with runAs_ set to postgres, initdb -D d runs as runuser -u postgres --
    // <bin>/initdb -D d.
    bool Run(const QString& tool, const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        QString program = bin_ + QLatin1Char('/') + tool;
        QStringList args = arguments;
        if (!runAs_.isEmpty()) {
            args.prepend(program);
            args.prepend(QStringLiteral("--"));
            args.prepend(runAs_);
            args.prepend(QStringLiteral("-u"));
            program = QStringLiteral("runuser");
        }
        process.start(program, args);
        // A run longer than 60 s, a crash or a non-zero exit counts as a failure, and diagnostics_
        // then gets the tool's name, its standard error and its standard output.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            diagnostics_ = tool + QStringLiteral(": ") +
                           QString::fromLocal8Bit(process.readAllStandardError()) +
                           QString::fromLocal8Bit(process.readAllStandardOutput());
            return false;
        }
        return true;
    }

    bool durable_;
    QTemporaryDir dir_;
    QString bin_, runAs_, diagnostics_;
    // port_ stays 0 when the constructor returns before FreePort.
    int port_ = 0;
    bool ok_ = false;
    bool running_ = false;
};

// The test program's one server (support/postgres_tests_main.cpp), started at the first call.
PostgresServer& Server();

}  // namespace tavrix::test

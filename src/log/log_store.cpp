#include "log/log_store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <iterator>

#include "engine/set_annotation.h"

namespace tavrix {

namespace {

// The migrations, one list of statements a version; "%ID%" is the driver's own identity key.
// A new version is added at the end and never changes an earlier one.
const std::vector<std::vector<const char*>>& Migrations() {
    // The outer index is version minus one: Migrate runs the lists from the log's version plus one
    // up to kLogSchemaVersion, in order.
    static const std::vector<std::vector<const char*>> all = {
        // 1: the first schema.
        {
            "CREATE TABLE schema_version (version INTEGER NOT NULL)",
            "CREATE TABLE stations (id %ID%, name TEXT NOT NULL UNIQUE)",
            "CREATE TABLE teams (id %ID%, name TEXT NOT NULL UNIQUE)",
            "CREATE TABLE athletes (id %ID%, team_id BIGINT NOT NULL REFERENCES teams(id), "
            "name TEXT NOT NULL, body_mass_kg DOUBLE PRECISION, UNIQUE (team_id, name))",
            "CREATE TABLE exercises (id %ID%, name TEXT NOT NULL UNIQUE)",
            "CREATE TABLE sets (id %ID%, set_uid TEXT NOT NULL UNIQUE, "
            "station_id BIGINT NOT NULL REFERENCES stations(id), "
            "athlete_id BIGINT NOT NULL REFERENCES athletes(id), "
            "exercise_id BIGINT NOT NULL REFERENCES exercises(id), "
            "load_kg DOUBLE PRECISION NOT NULL, started_at TEXT NOT NULL, "
            "ended_at TEXT NOT NULL, recorded INTEGER NOT NULL, source_file TEXT, "
            "notes TEXT NOT NULL DEFAULT '', reps INTEGER NOT NULL, "
            "valid_reps INTEGER NOT NULL, best_velocity DOUBLE PRECISION NOT NULL, "
            "mean_velocity DOUBLE PRECISION NOT NULL, velocity_loss DOUBLE PRECISION NOT NULL, "
            "body_mass_kg DOUBLE PRECISION, set_type TEXT, rpe DOUBLE PRECISION, rir INTEGER, "
            "tags TEXT)",
            "CREATE INDEX sets_by_athlete ON sets (athlete_id, started_at)",
            "CREATE INDEX sets_by_start ON sets (started_at)",
            "CREATE TABLE repetitions (set_id BIGINT NOT NULL REFERENCES sets(id) ON DELETE "
            "CASCADE, rep INTEGER NOT NULL, start_time DOUBLE PRECISION NOT NULL, "
            "conc_duration DOUBLE PRECISION NOT NULL, conc_shift DOUBLE PRECISION NOT NULL, "
            "conc_mean_speed DOUBLE PRECISION NOT NULL, conc_max_speed DOUBLE PRECISION NOT "
            "NULL, conc_time_on_max_speed DOUBLE PRECISION NOT NULL, "
            "conc_shift_on_max_speed DOUBLE PRECISION NOT NULL, "
            "ecc_duration DOUBLE PRECISION NOT NULL, ecc_shift DOUBLE PRECISION NOT NULL, "
            "ecc_mean_speed DOUBLE PRECISION NOT NULL, ecc_max_speed DOUBLE PRECISION NOT NULL, "
            "ecc_time_on_max_speed DOUBLE PRECISION NOT NULL, "
            "ecc_shift_on_max_speed DOUBLE PRECISION NOT NULL, "
            "mean_propulsive_velocity DOUBLE PRECISION, peak_velocity DOUBLE PRECISION, "
            "mean_power DOUBLE PRECISION, peak_power DOUBLE PRECISION, "
            "velocity_loss DOUBLE PRECISION, cut_off INTEGER, "
            "concentric_duration DOUBLE PRECISION, range_of_motion DOUBLE PRECISION, "
            "eccentric_duration DOUBLE PRECISION, eccentric_mean_velocity DOUBLE PRECISION, "
            "valid INTEGER, excluded INTEGER NOT NULL DEFAULT 0, note TEXT NOT NULL DEFAULT '', "
            "PRIMARY KEY (set_id, rep))",
        },
        // 2: each repetition's mean velocity timed from rest to rest, which the set's figures
        // follow; a repetition without it (logged before) keeps the values list's.
        {
            "ALTER TABLE repetitions ADD COLUMN mean_velocity DOUBLE PRECISION",
        },
    };
    return all;
}

QString Failure(const QSqlError& e) {
    // Prefers the database's own message, falls back to Qt's text, and never returns an empty
    // reason.
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return text.trimmed().isEmpty() ? QStringLiteral("unknown database error") : text.trimmed();
}

// Always returns false, so callers can write "return Fail(...)" and "ok || Fail(...)".
bool Fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

// The log's std::string fields hold Latin-1 bytes; Text and Latin1Of convert both ways, and on the
// way out toLatin1 replaces characters Latin-1 lacks.
QString Text(const std::string& latin1) {
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}
std::string Latin1Of(const QVariant& v) {
    return v.toString().toLatin1().toStdString();
}

// A typed null QVariant makes the driver bind SQL NULL of the column's type when the optional is
// empty.
QVariant Double(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<double>());
}
QVariant Int(const std::optional<int>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>());
}
// Flags are stored as INTEGER 0 or 1, and an unknown flag as NULL.
QVariant Flag(const std::optional<bool>& v) {
    return v ? QVariant(*v ? 1 : 0) : QVariant(QMetaType::fromType<int>());
}
QVariant String(const std::optional<std::string>& v) {
    return v ? QVariant(Text(*v)) : QVariant(QMetaType::fromType<QString>());
}
std::optional<double> OptionalDouble(const QVariant& v) {
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

// This order must match BindRepetition's bind order after set_id, kRepetitionTypes and the
// positions ReadSet reads.
const char* const kRepetitionColumnsSql =
    "set_id, rep, start_time, conc_duration, conc_shift, conc_mean_speed, conc_max_speed, "
    "conc_time_on_max_speed, conc_shift_on_max_speed, ecc_duration, ecc_shift, ecc_mean_speed, "
    "ecc_max_speed, ecc_time_on_max_speed, ecc_shift_on_max_speed, mean_propulsive_velocity, "
    "peak_velocity, mean_power, peak_power, velocity_loss, cut_off, concentric_duration, "
    "range_of_motion, eccentric_duration, eccentric_mean_velocity, valid, excluded, note, "
    "mean_velocity";
// At 29 columns a batch of 200 repetitions binds 5800 parameters; the server statement adds 20 set
// columns and 3 for the body mass.
constexpr int kRepetitionColumnCount = 29;
// Repetitions a statement: well inside the bound parameters either database takes.
constexpr std::size_t kRepetitionsAStatement = 200;
// Prepared statements a connection keeps.
constexpr std::size_t kStatementsKept = 64;

}  // namespace

// Each store opens its connection under its own name, so several stores can be open side by side.
LogStore::LogStore(QString connectionName) : connectionName_(std::move(connectionName)) {}

LogStore::~LogStore() {
    Close();
}

void LogStore::Close() {
    ids_.clear();
    pendingIds_.clear();
    statements_.clear();  // before the connection they belong to goes
    if (db_.isValid()) {
        // db_ is emptied before removeDatabase because Qt's connection registry expects no
        // QSqlDatabase handle to that connection to be left.
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

bool LogStore::IsOpen() const {
    return db_.isValid() && db_.isOpen();
}

bool LogStore::Open(const LogTarget& target, QString* error) {
    // Any earlier connection is closed first; on every failure below the store ends closed, while
    // a newer schema still returns true, read-only.
    Close();
    target_ = target;
    readOnlyReason_.clear();
    db_ = DatabaseFor(target, connectionName_);
    if (!db_.isValid())
        return Fail(error, QStringLiteral("The database driver for the log is not installed."));
    if (!db_.open()) {
        const QString why = Failure(db_.lastError());
        Close();
        return Fail(error, why);
    }
    if (target.kind == LogKind::Sqlite) {
        QSqlQuery pragma(db_);
        // Readers go on while a station writes, and a write survives a crash once committed.
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        pragma.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    }
    if (!Migrate(error)) {
        Close();
        return false;
    }
    return true;
}

bool LogStore::Begin(QString* error) {
    if (target_.kind == LogKind::Postgres)
        return db_.transaction() || Fail(error, Failure(db_.lastError()));
    // SQLite: the write lock from the start. A transaction that reads first and writes later
    // cannot wait for another writer (the file changed under it) and would fail at once.
    QSqlQuery q(db_);
    return q.exec(QStringLiteral("BEGIN IMMEDIATE")) || Fail(error, Failure(q.lastError()));
}

bool LogStore::Migrate(QString* error) {
    // Outside a transaction the version is read straight away: listing the tables first would
    // cost every start-up (a command, a station) a look through the server's catalogue. Inside
    // one, a failed statement would end it on PostgreSQL: the tables are listed first.
    const auto readVersion = [this](bool inTransaction) -> std::optional<int> {
        if (inTransaction && !db_.tables().contains(QStringLiteral("schema_version")))
            return 0;
        QSqlQuery q(db_);
        if (q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) && q.next())
            return q.value(0).toInt();
        if (inTransaction || db_.tables().contains(QStringLiteral("schema_version")))
            return std::nullopt;
        return 0;
    };
    // The first read is outside any transaction; PostgreSQL takes the second, in-transaction path
    // only after the lock below.
    auto version = readVersion(false);
    if (!version)
        return Fail(error, QStringLiteral("The log's schema version cannot be read."));
    schemaVersion_ = *version;
    // A newer log still opens so it can be read; readOnlyReason_ stops every write.
    if (schemaVersion_ > kLogSchemaVersion) {
        readOnlyReason_ = QStringLiteral(
                              "The training log was made by a newer Tavrix (schema %1; this one "
                              "knows %2): it is read but not written until Tavrix is updated.")
                              .arg(schemaVersion_)
                              .arg(kLogSchemaVersion);
        return true;
    }
    if (schemaVersion_ == kLogSchemaVersion)
        return true;

    // The identity column differs between the two databases, so it is pasted in for "%ID%" in each
    // statement.
    const QString identity = target_.kind == LogKind::Sqlite
                                 ? QStringLiteral("INTEGER PRIMARY KEY")
                                 : QStringLiteral(
                                       "BIGINT GENERATED BY DEFAULT AS IDENTITY "
                                       "PRIMARY KEY");
    if (!Begin(error))
        return false;
    if (target_.kind == LogKind::Postgres) {
        // Two stations meeting an empty server at once: the second waits for the first's
        // schema instead of failing on it.
        QSqlQuery lock(db_);
        // A fixed key that every station uses, so concurrent migrations on one server run one
        // after another; the lock is released when the transaction ends.
        lock.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7268954)"));
        const auto now = readVersion(true);
        // If another station finished while this one waited, the rollback releases the lock and
        // the restart reads the new version and returns.
        if (now && *now >= kLogSchemaVersion) {
            db_.rollback();
            return Migrate(error);
        }
    }
    QSqlQuery q(db_);
    const auto& migrations = Migrations();
    // A log at version 0 runs list 1 and then list 2; a log at version 1 runs only list 2.
    for (int v = schemaVersion_ + 1; v <= kLogSchemaVersion; ++v) {
        for (const char* statement : migrations[static_cast<std::size_t>(v - 1)]) {
            QString sql = QString::fromLatin1(statement);
            sql.replace(QStringLiteral("%ID%"), identity);
            if (!q.exec(sql)) {
                const QString why = Failure(q.lastError());
                db_.rollback();
                return Fail(error, QStringLiteral("The log's schema cannot be made (%1). A club "
                                                  "server's owner opens it once first.")
                                       .arg(why));
            }
        }
    }
    // The table keeps exactly one row, the latest version.
    q.exec(QStringLiteral("DELETE FROM schema_version"));
    q.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
    q.addBindValue(kLogSchemaVersion);
    if (!q.exec() || !db_.commit()) {
        // The statement's error is preferred; when it has none the failure was the commit's.
        const QString why = Failure(q.lastError().isValid() ? q.lastError() : db_.lastError());
        db_.rollback();
        return Fail(error, why);
    }
    schemaVersion_ = kLogSchemaVersion;
    return true;
}

bool LogStore::Warm(QString* error) {
    // Preloads ids_ so Store's fast path (CachedKeys) can find every name without a query; a
    // closed or read-only log is left alone and counts as success.
    if (!IsOpen() || ReadOnly())
        return true;
    // Every name the log knows, in one statement: a club has a few hundred at most.
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT 'stations', id, name, 0 FROM stations UNION ALL SELECT 'teams', id, name, 0 "
            "FROM teams UNION ALL SELECT 'exercises', id, name, 0 FROM exercises UNION ALL "
            "SELECT 'athletes', id, name, team_id FROM athletes")))
        return Fail(error, Failure(q.lastError()));
    while (q.next()) {
        const QString table = q.value(0).toString();
        // Keys are built as NameKey and AthleteKey build them: "teams\nRed" for a team,
        // "athletes\n3\nAnna" for an athlete of team 3.
        const QString key = table == QStringLiteral("athletes")
                                ? AthleteKey(q.value(3).toLongLong(), q.value(2).toString())
                                : table + QLatin1Char('\n') + q.value(2).toString();
        ids_[key] = q.value(1).toLongLong();
    }
    return true;
}

QSqlQuery* LogStore::Statement(const QString& sql, QString* error) {
    // Keyed by the full SQL text; the returned pointer stays usable until statements_ is cleared
    // by TrimStatements or Close.
    if (auto it = statements_.find(sql); it != statements_.end())
        return &it->second;
    QSqlQuery q(db_);
    if (!q.prepare(sql)) {
        Fail(error, Failure(q.lastError()));
        return nullptr;
    }
    return &statements_.emplace(sql, std::move(q)).first->second;
}

// Committed ids are looked up first, then those met in the open transaction.
std::optional<qint64> LogStore::KnownId(const QString& key) const {
    if (auto it = ids_.find(key); it != ids_.end())
        return it->second;
    if (auto it = pendingIds_.find(key); it != pendingIds_.end())
        return it->second;
    return std::nullopt;
}

QString LogStore::NameKey(const char* table, const QString& name) {
    return QLatin1String(table) + QLatin1Char('\n') + name;
}

// The team's id is part of the key, so the same athlete name in two teams gets two ids.
QString LogStore::AthleteKey(qint64 team, const QString& athlete) {
    return QStringLiteral("athletes\n%1\n").arg(team) + athlete;
}

// Answers from the caches alone, without a query; any one unknown name gives nothing.
std::optional<LogStore::SetKeys> LogStore::CachedKeys(const LoggedSet& set) const {
    const auto station = KnownId(NameKey("stations", Text(set.station)));
    const auto team = KnownId(NameKey("teams", Text(set.team)));
    const auto exercise = KnownId(NameKey("exercises", Text(set.exercise)));
    if (!station || !team || !exercise)
        return std::nullopt;
    const auto athlete = KnownId(AthleteKey(*team, Text(set.athlete)));
    if (!athlete)
        return std::nullopt;
    return SetKeys{*station, *athlete, *exercise};
}

std::optional<qint64> LogStore::IdOf(const char* table, const QString& name, QString* error) {
    const QString key = NameKey(table, name);
    if (auto known = KnownId(key))
        return known;
    // The table name is pasted into the SQL, so each table gets its own pair of cached statements.
    QSqlQuery* select = Statement(
        QStringLiteral("SELECT id FROM %1 WHERE name = ?").arg(QLatin1String(table)), error);
    QSqlQuery* insert =
        select ? Statement(QStringLiteral("INSERT INTO %1 (name) VALUES (?) ON CONFLICT (name) "
                                          "DO NOTHING")
                               .arg(QLatin1String(table)),
                           error)
               : nullptr;
    if (!insert)
        return std::nullopt;
    return FindOrInsert(key, *select, *insert, {name}, error);
}

std::optional<qint64> LogStore::AthleteId(qint64 team, const QString& athlete, QString* error) {
    const QString key = AthleteKey(team, athlete);
    if (auto known = KnownId(key))
        return known;
    QSqlQuery* select =
        Statement(QStringLiteral("SELECT id FROM athletes WHERE team_id = ? AND name = ?"), error);
    QSqlQuery* insert = select ? Statement(QStringLiteral("INSERT INTO athletes (team_id, name) "
                                                          "VALUES (?, ?) ON CONFLICT (team_id, "
                                                          "name) DO NOTHING"),
                                           error)
                               : nullptr;
    if (!insert)
        return std::nullopt;
    return FindOrInsert(key, *select, *insert, {team, athlete}, error);
}

// Select, then insert with ON CONFLICT DO NOTHING, then select again. A row found at once existed
// already and goes to ids_; a row found after the insert may be this transaction's own and goes to
// pendingIds_, so a rollback forgets it.
std::optional<qint64> LogStore::FindOrInsert(const QString& key, QSqlQuery& select,
                                             QSqlQuery& insert, const QVariantList& values,
                                             QString* error) {
    const auto find = [&]() -> std::optional<qint64> {
        for (const QVariant& value : values)
            select.addBindValue(value);
        std::optional<qint64> id;
        if (select.exec() && select.next())
            id = select.value(0).toLongLong();
        // finish() frees the result set so the same prepared statement can run again.
        select.finish();
        return id;
    };
    if (auto id = find()) {
        ids_[key] = *id;
        return id;
    }
    for (const QVariant& value : values)
        insert.addBindValue(value);
    if (!insert.exec()) {
        Fail(error, Failure(insert.lastError()));
        return std::nullopt;
    }
    // Another station may have put the same row in meanwhile: either way it is there now.
    if (auto id = find()) {
        pendingIds_[key] = *id;
        return id;
    }
    Fail(error, Failure(select.lastError()));
    return std::nullopt;
}

// Stops at the first name that fails, leaving its error in *error; the athlete comes after the
// team because its key needs the team's id.
std::optional<LogStore::SetKeys> LogStore::Keys(const LoggedSet& set, QString* error) {
    const auto station = IdOf("stations", Text(set.station), error);
    const auto team = station ? IdOf("teams", Text(set.team), error) : std::nullopt;
    const auto athlete = team ? AthleteId(*team, Text(set.athlete), error) : std::nullopt;
    const auto exercise = athlete ? IdOf("exercises", Text(set.exercise), error) : std::nullopt;
    if (!exercise)
        return std::nullopt;
    return SetKeys{*station, *athlete, *exercise};
}

namespace {

// This order must match BindSet's bind order.
const char* const kSetColumnsSql =
    "set_uid, station_id, athlete_id, exercise_id, load_kg, started_at, ended_at, recorded, "
    "source_file, notes, reps, valid_reps, best_velocity, mean_velocity, velocity_loss, "
    "body_mass_kg, set_type, rpe, rir, tags";
constexpr int kSetColumnCount = 20;

// The types of a repetition's columns after set_id, for rows PostgreSQL reads from a VALUES
// list: there it cannot take them from the table.
const char* const kRepetitionTypes[] = {
    "integer",                                                               // rep
    "float8",  "float8",  "float8", "float8", "float8", "float8", "float8",  // the values list
    "float8",  "float8",  "float8", "float8", "float8", "float8",            //
    "float8",  "float8",  "float8", "float8", "float8",                      // training figures
    "integer",                                                               // cut_off
    "float8",  "float8",  "float8", "float8",                                //
    "integer", "integer", "text",   "float8"};  // valid, excluded, note, mean_velocity
// 28 types: one for each repetition column after set_id.
static_assert(std::size(kRepetitionTypes) == kRepetitionColumnCount - 1);

QString Placeholders(int count) {
    // Placeholders(3) gives "(?, ?, ?)"; count must be at least 1.
    return QStringLiteral("(") + QStringLiteral("?, ").repeated(count - 1) + QStringLiteral("?)");
}

QString TypedPlaceholders() {
    // Each placeholder carries its column's cast, as in "(?::integer, ?::float8, ...)".
    QStringList each;
    for (const char* type : kRepetitionTypes)
        each << QStringLiteral("?::") + QLatin1String(type);
    return QLatin1Char('(') + each.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString Rows(const QString& tuple, std::size_t count) {
    // Rows(t, 3) gives "t, t, t".
    QString rows;
    for (std::size_t i = 0; i < count; ++i)
        rows += (i > 0 ? QStringLiteral(", ") : QString()) + tuple;
    return rows;
}

void BindSet(QSqlQuery* q, const LoggedSet& set, qint64 station, qint64 athlete, qint64 exercise) {
    // The set's summary columns (repetitions, valid ones, best and mean velocity, loss) are
    // computed from its repetitions, not taken from the caller.
    const SetFigures f = FiguresOfSet(set);
    q->addBindValue(Text(set.setId));
    q->addBindValue(station);
    q->addBindValue(athlete);
    q->addBindValue(exercise);
    q->addBindValue(set.loadKg);
    q->addBindValue(Text(LogTimeText(set.started)));
    q->addBindValue(Text(LogTimeText(set.ended)));
    q->addBindValue(set.recorded ? 1 : 0);
    // An empty source file is stored as NULL.
    q->addBindValue(set.sourceFile.empty() ? QVariant(QMetaType::fromType<QString>())
                                           : QVariant(QString::fromLocal8Bit(set.sourceFile)));
    q->addBindValue(Text(set.notes));
    q->addBindValue(f.repetitions);
    q->addBindValue(f.validRepetitions);
    q->addBindValue(f.bestVelocity);
    q->addBindValue(f.meanVelocity);
    q->addBindValue(f.velocityLoss);
    q->addBindValue(Double(set.bodyMassKg));
    q->addBindValue(String(set.setType));
    q->addBindValue(Double(set.rpe));
    q->addBindValue(Int(set.rir));
    q->addBindValue(String(set.tags));
}

// A repetition's columns after set_id.
void BindRepetition(QSqlQuery* q, const LoggedRepetition& r) {
    q->addBindValue(r.number);
    // One value is bound per entry of values, so its length must match the values-list columns in
    // kRepetitionColumnsSql.
    for (double v : r.values)
        q->addBindValue(v);
    q->addBindValue(Double(r.meanPropulsiveVelocity));
    q->addBindValue(Double(r.peakVelocity));
    q->addBindValue(Double(r.meanPower));
    q->addBindValue(Double(r.peakPower));
    q->addBindValue(Double(r.velocityLoss));
    q->addBindValue(Flag(r.cutOff));
    q->addBindValue(Double(r.concentricDuration));
    q->addBindValue(Double(r.rangeOfMotion));
    q->addBindValue(Double(r.eccentricDuration));
    q->addBindValue(Double(r.eccentricMeanVelocity));
    q->addBindValue(Flag(r.valid));
    q->addBindValue(r.excluded ? 1 : 0);
    q->addBindValue(Text(r.note));
    q->addBindValue(Double(r.meanVelocity));
}

}  // namespace

bool LogStore::InsertOnServer(const LoggedSet& set, const SetKeys& keys, StoreResult* result,
                              QString* error) {
    // The set, its repetitions (up to a statement's worth) and the athlete's body mass in one
    // statement: one round trip to the club's server, atomic even outside a transaction.
    const std::size_t together = std::min(set.repetitions.size(), kRepetitionsAStatement);
    QString sql = QStringLiteral("WITH ");
    if (set.bodyMassKg)
        sql += QStringLiteral(
            "m AS (UPDATE athletes SET body_mass_kg = ?::float8 WHERE id = ? AND body_mass_kg IS "
            "DISTINCT FROM ?::float8), ");
    // When the set_uid exists already, s returns no row, so r's cross join inserts nothing; m's
    // update still runs.
    sql += QStringLiteral(
               "s AS (INSERT INTO sets (%1) VALUES %2 ON CONFLICT (set_uid) DO NOTHING RETURNING "
               "id)")
               .arg(QLatin1String(kSetColumnsSql), Placeholders(kSetColumnCount));
    if (together > 0)
        sql += QStringLiteral(
                   ", r AS (INSERT INTO repetitions (%1) SELECT s.id, v.* FROM s CROSS JOIN "
                   "(VALUES %2) AS v)")
                   .arg(QLatin1String(kRepetitionColumnsSql), Rows(TypedPlaceholders(), together));
    sql += QStringLiteral(" SELECT id FROM s");
    // The SQL text changes with the body mass and the repetition count, so each shape becomes its
    // own cached statement.
    QSqlQuery* q = Statement(sql, error);
    if (!q)
        return false;
    // Binds follow the placeholders' order in the text: the body mass's three, then the set's 20,
    // then each repetition's 28.
    if (set.bodyMassKg) {
        q->addBindValue(*set.bodyMassKg);
        q->addBindValue(keys.athlete);
        q->addBindValue(*set.bodyMassKg);
    }
    BindSet(q, set, keys.station, keys.athlete, keys.exercise);
    for (std::size_t i = 0; i < together; ++i)
        BindRepetition(q, set.repetitions[i]);
    // together tells RunSetInsert how many repetitions are already in, so it adds only the rest.
    return RunSetInsert(*q, set, together, result, error);
}

bool LogStore::InsertRepetitions(const LoggedSet& set, qint64 setKey, std::size_t from,
                                 QString* error) {
    // Batches of 200 from `from`: 450 repetitions from 0 take statements of 200, 200 and 50, the
    // last a statement shape of its own.
    for (std::size_t first = from; first < set.repetitions.size();
         first += kRepetitionsAStatement) {
        const std::size_t last = std::min(set.repetitions.size(), first + kRepetitionsAStatement);
        QSqlQuery* q = Statement(QStringLiteral("INSERT INTO repetitions (%1) VALUES %2")
                                     .arg(QLatin1String(kRepetitionColumnsSql),
                                          Rows(Placeholders(kRepetitionColumnCount), last - first)),
                                 error);
        if (!q)
            return false;
        for (std::size_t i = first; i < last; ++i) {
            q->addBindValue(setKey);
            BindRepetition(q, set.repetitions[i]);
        }
        if (!q->exec())
            return Fail(error, Failure(q->lastError()));
    }
    return true;
}

bool LogStore::StoreInTransaction(const LoggedSet& set, StoreResult* result, QString* error) {
    // An empty id is refused before any name row is made.
    if (set.setId.empty())
        return Fail(error, QStringLiteral("a set without an id"));
    const auto keys = Keys(set, error);
    if (!keys)
        return false;
    if (target_.kind == LogKind::Postgres)
        return InsertOnServer(set, *keys, result, error);

    // On SQLite the body mass, the set and then every repetition go in as separate statements
    // inside the caller's transaction.
    if (set.bodyMassKg) {
        // "IS NULL OR <>" is the same test the server statement writes as IS DISTINCT FROM, so an
        // unchanged mass is not rewritten.
        QSqlQuery* mass = Statement(
            QStringLiteral("UPDATE athletes SET body_mass_kg = ? WHERE id = ? AND (body_mass_kg "
                           "IS NULL OR body_mass_kg <> ?)"),
            error);
        if (!mass)
            return false;
        mass->addBindValue(*set.bodyMassKg);
        mass->addBindValue(keys->athlete);
        mass->addBindValue(*set.bodyMassKg);
        if (!mass->exec())
            return Fail(error, Failure(mass->lastError()));
    }
    QSqlQuery* q = Statement(QStringLiteral("INSERT INTO sets (%1) VALUES %2 ON CONFLICT (set_uid) "
                                            "DO NOTHING RETURNING id")
                                 .arg(QLatin1String(kSetColumnsSql), Placeholders(kSetColumnCount)),
                             error);
    if (!q)
        return false;
    BindSet(q, set, keys->station, keys->athlete, keys->exercise);
    return RunSetInsert(*q, set, 0, result, error);
}

bool LogStore::RunSetInsert(QSqlQuery& insert, const LoggedSet& set, std::size_t inserted,
                            StoreResult* result, QString* error) {
    // On success *result is always set: AlreadyThere when nothing came back, otherwise Added.
    if (!insert.exec())
        return Fail(error, Failure(insert.lastError()));
    // With no row back, an existing set is left as it is, its repetitions included.
    if (!insert.next()) {  // the id is there already: nothing inserted, nothing returned
        insert.finish();
        *result = StoreResult::AlreadyThere;
        return true;
    }
    const qint64 setKey = insert.value(0).toLongLong();
    insert.finish();
    *result = StoreResult::Added;
    return InsertRepetitions(set, setKey, inserted, error);
}

void LogStore::TrimStatements() {
    // A statement a count of repetitions: sets of unusual lengths (an import) would otherwise
    // pile them up on the server for as long as the connection lasts. Trimmed only here, while
    // no statement is in use.
    if (statements_.size() >= kStatementsKept)
        statements_.clear();
}

StoreResult LogStore::Store(const LoggedSet& set, QString* error) {
    TrimStatements();
    // A station's usual stop on a club server: every name already known on this connection
    // and one statement's worth of repetitions, so the statement alone is the transaction.
    if (IsOpen() && !ReadOnly() && target_.kind == LogKind::Postgres && !set.setId.empty() &&
        set.repetitions.size() <= kRepetitionsAStatement) {
        if (const auto keys = CachedKeys(set)) {
            StoreResult result = StoreResult::Failed;
            // result stays Failed when the insert fails.
            return InsertOnServer(set, *keys, &result, error) ? result : StoreResult::Failed;
        }
    }
    int added = 0, there = 0;
    // Every other case goes through a transaction with a single set, which adds either one set or
    // none.
    if (!StoreAll({set}, &added, &there, error))
        return StoreResult::Failed;
    return added ? StoreResult::Added : StoreResult::AlreadyThere;
}

bool LogStore::StoreAll(const std::vector<LoggedSet>& sets, int* added, int* alreadyThere,
                        QString* error) {
    *added = *alreadyThere = 0;
    TrimStatements();
    if (!IsOpen())
        return Fail(error, QStringLiteral("the log is not open"));
    if (ReadOnly())
        return Fail(error, readOnlyReason_);
    if (!Begin(error))
        return false;
    pendingIds_.clear();
    for (const LoggedSet& set : sets) {
        StoreResult result = StoreResult::Failed;
        if (!StoreInTransaction(set, &result, error)) {
            db_.rollback();
            pendingIds_.clear();
            *added = *alreadyThere = 0;
            return false;
        }
        // Adds one to the counter for this set's result.
        ++(result == StoreResult::Added ? *added : *alreadyThere);
    }
    if (!db_.commit()) {
        const QString why = Failure(db_.lastError());
        db_.rollback();
        pendingIds_.clear();
        *added = *alreadyThere = 0;
        return Fail(error, why);
    }
    // merge moves the ids first met in this transaction into ids_ only once the commit has
    // succeeded.
    ids_.merge(pendingIds_);
    pendingIds_.clear();
    return true;
}

// Sets each listed athlete's body mass unconditionally, making the team and athlete rows when they
// are new, all in one transaction.
bool LogStore::StoreBodyMasses(const std::vector<AthleteBodyMass>& masses, QString* error) {
    if (!IsOpen())
        return Fail(error, QStringLiteral("the log is not open"));
    if (ReadOnly())
        return Fail(error, readOnlyReason_);
    if (masses.empty())
        return true;
    TrimStatements();
    if (!Begin(error))
        return false;
    pendingIds_.clear();
    const auto failed = [&](const QString& why) {
        db_.rollback();
        pendingIds_.clear();
        return Fail(error, why);
    };
    for (const AthleteBodyMass& m : masses) {
        const auto team = IdOf("teams", Text(m.team), error);
        const auto athlete = team ? AthleteId(*team, Text(m.athlete), error) : std::nullopt;
        if (!athlete)
            return failed(*error);
        QSqlQuery* q =
            Statement(QStringLiteral("UPDATE athletes SET body_mass_kg = ? WHERE id = ?"), error);
        if (!q)
            return failed(*error);
        q->addBindValue(m.kg);
        q->addBindValue(*athlete);
        if (!q->exec())
            return failed(Failure(q->lastError()));
    }
    if (!db_.commit())
        return failed(Failure(db_.lastError()));
    ids_.merge(pendingIds_);
    pendingIds_.clear();
    return true;
}

LogEdit LogEdit::SetNotesOf(std::string setId, std::string notes) {
    LogEdit e;
    e.kind = Kind::SetNotes;
    e.setId = std::move(setId);
    e.text = std::move(notes);
    return e;
}

LogEdit LogEdit::NoteOf(std::string setId, int repetition, std::string note) {
    // Built as set notes and then changed to a repetition note, so setId and text are filled the
    // same way.
    LogEdit e = SetNotesOf(std::move(setId), std::move(note));
    e.kind = Kind::RepetitionNote;
    e.repetition = repetition;
    return e;
}

LogEdit LogEdit::ExclusionOf(std::string setId, int repetition, bool excluded) {
    LogEdit e;
    e.kind = Kind::Exclusion;
    e.setId = std::move(setId);
    e.repetition = repetition;
    e.excluded = excluded;
    return e;
}

LogEdit LogEdit::RatingOf(std::string setId, const SetAnnotation& annotation) {
    LogEdit e;
    e.kind = Kind::Rating;
    e.setId = std::move(setId);
    e.rpe = annotation.rpe;
    e.rir = annotation.rir;
    // No set type and empty tags stay unset, so Apply writes NULL for them.
    if (annotation.type != SetType::None)
        e.setType = SetTypeText(annotation.type);
    if (!annotation.tags.empty())
        e.tags = annotation.tags;
    return e;
}

bool LogStore::Apply(const LogEdit& edit, QString* error) {
    if (!IsOpen())
        return Fail(error, QStringLiteral("the log is not open"));
    if (ReadOnly())
        return Fail(error, readOnlyReason_);
    QSqlQuery q(db_);
    // A subquery turns the set's uid into its row id for the repetition updates.
    const QString setKey = QStringLiteral("(SELECT id FROM sets WHERE set_uid = ?)");
    switch (edit.kind) {
        case LogEdit::Kind::SetNotes:
            q.prepare(QStringLiteral("UPDATE sets SET notes = ? WHERE set_uid = ?"));
            q.addBindValue(Text(edit.text));
            q.addBindValue(Text(edit.setId));
            break;
        case LogEdit::Kind::Rating:
            // A rating replaces all four columns at once; an unset field clears its column to
            // NULL.
            q.prepare(QStringLiteral(
                "UPDATE sets SET rpe = ?, rir = ?, set_type = ?, tags = ? WHERE set_uid = ?"));
            q.addBindValue(Double(edit.rpe));
            q.addBindValue(Int(edit.rir));
            q.addBindValue(String(edit.setType));
            q.addBindValue(String(edit.tags));
            q.addBindValue(Text(edit.setId));
            break;
        case LogEdit::Kind::RepetitionNote:
            q.prepare(
                QStringLiteral("UPDATE repetitions SET note = ? WHERE set_id = %1 AND rep = ?")
                    .arg(setKey));
            q.addBindValue(Text(edit.text));
            q.addBindValue(Text(edit.setId));
            q.addBindValue(edit.repetition);
            break;
        case LogEdit::Kind::Exclusion: {
            // An exclusion takes several statements, so it gets its own transaction; the other
            // edits are a single statement each.
            if (!Begin(error))
                return false;
            // Put back by hand, a repetition counts, whatever the range rule said of it.
            q.prepare(QStringLiteral("UPDATE repetitions SET excluded = ?, valid = CASE WHEN ? = 1 "
                                     "THEN valid ELSE 1 END WHERE set_id = %1 AND rep = ?")
                          .arg(setKey));
            // The same flag is bound twice: once as the new value and once for the CASE. Excluding
            // keeps valid as it was; including again sets valid to 1.
            q.addBindValue(edit.excluded ? 1 : 0);
            q.addBindValue(edit.excluded ? 1 : 0);
            q.addBindValue(Text(edit.setId));
            q.addBindValue(edit.repetition);
            LoggedSet set;
            // The set's figures follow its repetitions.
            if (!q.exec() || !ReadSet(Text(edit.setId), &set, error)) {
                // The update's error is preferred; when it has none the failure came from ReadSet
                // through *error.
                const QString why = q.lastError().isValid() ? Failure(q.lastError()) : *error;
                db_.rollback();
                return Fail(error, why);
            }
            const SetFigures f = FiguresOfSet(set);
            q.prepare(
                QStringLiteral("UPDATE sets SET valid_reps = ?, best_velocity = ?, "
                               "mean_velocity = ?, velocity_loss = ? WHERE set_uid = ?"));
            q.addBindValue(f.validRepetitions);
            q.addBindValue(f.bestVelocity);
            q.addBindValue(f.meanVelocity);
            q.addBindValue(f.velocityLoss);
            q.addBindValue(Text(edit.setId));
            if (!q.exec() || !db_.commit()) {
                const QString why =
                    Failure(q.lastError().isValid() ? q.lastError() : db_.lastError());
                db_.rollback();
                return Fail(error, why);
            }
            return true;
        }
    }
    // An edit naming no existing set or repetition updates no row and still returns true.
    if (!q.exec())
        return Fail(error, Failure(q.lastError()));
    return true;
}

bool LogStore::Contains(const QString& setId) {
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT 1 FROM sets WHERE set_uid = ?"));
    q.addBindValue(setId);
    // A failed query answers false, the same as "not in the log".
    return q.exec() && q.next();
}

bool LogStore::HasEquivalent(const LoggedSet& set) {
    QSqlQuery q(db_);
    // Equivalent means the same team, athlete and exercise, the same end time text and repetition
    // count, and a load within 0.05 kg (100.0 matches 100.04 but not 100.05); the uid and station
    // are ignored.
    q.prepare(QStringLiteral(
        "SELECT 1 FROM sets s JOIN athletes a ON a.id = s.athlete_id JOIN teams t ON t.id = "
        "a.team_id JOIN exercises e ON e.id = s.exercise_id WHERE t.name = ? AND a.name = ? "
        "AND e.name = ? AND s.ended_at = ? AND s.reps = ? AND ABS(s.load_kg - ?) < 0.05"));
    q.addBindValue(Text(set.team));
    q.addBindValue(Text(set.athlete));
    q.addBindValue(Text(set.exercise));
    q.addBindValue(Text(LogTimeText(set.ended)));
    q.addBindValue(static_cast<int>(set.repetitions.size()));
    q.addBindValue(set.loadKg);
    return q.exec() && q.next();
}

bool LogStore::ListSets(const SetFilter& filter, std::vector<SetListRow>* rows, QString* error) {
    rows->clear();
    if (!IsOpen())
        return Fail(error, QStringLiteral("the log is not open"));
    // "WHERE 1 = 1" lets every filter append " AND ..." alike, and values follows the
    // placeholders' order.
    QString sql = QStringLiteral(
        "SELECT s.set_uid, st.name, t.name, a.name, e.name, s.load_kg, s.started_at, s.reps, "
        "s.valid_reps, s.best_velocity, s.mean_velocity, s.velocity_loss FROM sets s "
        "JOIN stations st ON st.id = s.station_id JOIN athletes a ON a.id = s.athlete_id "
        "JOIN teams t ON t.id = a.team_id JOIN exercises e ON e.id = s.exercise_id WHERE 1 = 1");
    QVariantList values;
    if (!filter.team.isEmpty()) {
        sql += QStringLiteral(" AND t.name = ?");
        values << filter.team;
    }
    if (!filter.athlete.isEmpty()) {
        sql += QStringLiteral(" AND a.name = ?");
        values << filter.athlete;
    }
    if (!filter.exercise.isEmpty()) {
        sql += QStringLiteral(" AND e.name = ?");
        values << filter.exercise;
    }
    // Since is widened to 00:00:00 and until to 23:59:59 of their days; both are compared as text
    // against started_at as LogTimeText writes it.
    if (filter.since) {
        sql += QStringLiteral(" AND s.started_at >= ?");
        DateTime d = *filter.since;
        d.hour = d.minute = d.second = 0;
        values << Text(LogTimeText(d));
    }
    if (filter.until) {
        sql += QStringLiteral(" AND s.started_at <= ?");
        DateTime d = *filter.until;
        d.hour = 23;
        d.minute = d.second = 59;
        values << Text(LogTimeText(d));
    }
    sql += QStringLiteral(" ORDER BY s.started_at, s.set_uid");
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return Fail(error, Failure(q.lastError()));
    while (q.next()) {
        SetListRow r;
        r.setId = q.value(0).toString();
        r.station = q.value(1).toString();
        r.team = q.value(2).toString();
        r.athlete = q.value(3).toString();
        r.exercise = q.value(4).toString();
        r.loadKg = q.value(5).toDouble();
        r.started = q.value(6).toString();
        r.figures.repetitions = q.value(7).toInt();
        r.figures.validRepetitions = q.value(8).toInt();
        r.figures.bestVelocity = q.value(9).toDouble();
        r.figures.meanVelocity = q.value(10).toDouble();
        r.figures.velocityLoss = q.value(11).toDouble();
        rows->push_back(std::move(r));
    }
    return true;
}

bool LogStore::ReadHistory(const QString& team, const QString& athlete, History* history,
                           QString* error) {
    *history = {};
    if (!IsOpen())
        return Fail(error, QStringLiteral("the log is not open"));
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    // Newest first by end time, with the uid breaking ties so the order is stable.
    q.prepare(QStringLiteral(
        "SELECT s.set_uid, s.ended_at, e.name, s.load_kg, s.valid_reps, s.best_velocity, "
        "s.mean_velocity, s.velocity_loss, s.notes, s.source_file FROM sets s "
        "JOIN athletes a ON a.id = s.athlete_id JOIN teams t ON t.id = a.team_id "
        "JOIN exercises e ON e.id = s.exercise_id WHERE t.name = ? AND a.name = ? "
        "ORDER BY s.ended_at DESC, s.set_uid DESC"));
    q.addBindValue(team);
    q.addBindValue(athlete);
    if (!q.exec())
        return Fail(error, Failure(q.lastError()));
    const std::string athleteText = athlete.toLatin1().toStdString();
    while (q.next()) {
        const auto when = ParseLogTime(q.value(1).toString().toStdString());
        // A row whose end time does not parse is reported in skipped instead of listed.
        if (!when) {
            // A row another program wrote by hand: listed, never trusted.
            history->skipped.push_back(
                {Latin1Of(q.value(0)), "the log holds no valid time for this set"});
            continue;
        }
        SetSummary s;
        const QString file = q.value(9).toString();
        // With no source file the set's uid serves as its path.
        s.path = file.isEmpty() ? Latin1Of(q.value(0)) : file.toLocal8Bit().toStdString();
        s.date = *when;
        s.athlete = athleteText;
        s.exercise = Latin1Of(q.value(2));
        s.loadKg = q.value(3).toDouble();
        s.repetitions = q.value(4).toInt();
        s.bestVelocity = q.value(5).toDouble();
        s.meanVelocity = q.value(6).toDouble();
        s.lastVelocityLoss = q.value(7).toDouble();
        s.notes = Latin1Of(q.value(8));
        s.hasSetFile = !s.notes.empty();
        history->sets.push_back(std::move(s));
    }
    return true;
}

bool LogStore::Athletes(std::vector<TeamAthlete>* athletes, QString* error) {
    athletes->clear();
    if (!IsOpen())
        return Fail(error, QStringLiteral("the log is not open"));
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    // Sorted by team and then by athlete name.
    if (!q.exec(QStringLiteral("SELECT t.name, a.name FROM athletes a JOIN teams t ON t.id = "
                               "a.team_id ORDER BY t.name, a.name")))
        return Fail(error, Failure(q.lastError()));
    while (q.next())
        athletes->push_back({q.value(0).toString(), q.value(1).toString()});
    return true;
}

bool LogStore::ReadSet(const QString& setId, LoggedSet* set, QString* error) {
    *set = {};
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT s.id, st.name, t.name, a.name, e.name, s.load_kg, s.started_at, s.ended_at, "
        "s.recorded, s.source_file, s.notes, s.body_mass_kg, s.set_type, s.rpe, s.rir, s.tags "
        "FROM sets s JOIN stations st ON st.id = s.station_id JOIN athletes a ON a.id = "
        "s.athlete_id JOIN teams t ON t.id = a.team_id JOIN exercises e ON e.id = "
        "s.exercise_id WHERE s.set_uid = ?"));
    q.addBindValue(setId);
    if (!q.exec())
        return Fail(error, Failure(q.lastError()));
    if (!q.next())
        return Fail(error, QStringLiteral("no set %1 in the log").arg(setId));
    const qint64 key = q.value(0).toLongLong();
    set->setId = setId.toLatin1().toStdString();
    set->station = Latin1Of(q.value(1));
    set->team = Latin1Of(q.value(2));
    set->athlete = Latin1Of(q.value(3));
    set->exercise = Latin1Of(q.value(4));
    set->loadKg = q.value(5).toDouble();
    set->started = ParseLogTime(q.value(6).toString().toStdString()).value_or(DateTime{});
    set->ended = ParseLogTime(q.value(7).toString().toStdString()).value_or(DateTime{});
    set->recorded = q.value(8).toInt() != 0;
    set->sourceFile = q.value(9).toString().toLocal8Bit().toStdString();
    set->notes = Latin1Of(q.value(10));
    set->bodyMassKg = OptionalDouble(q.value(11));
    if (!q.value(12).isNull())
        set->setType = Latin1Of(q.value(12));
    set->rpe = OptionalDouble(q.value(13));
    if (!q.value(14).isNull())
        set->rir = q.value(14).toInt();
    if (!q.value(15).isNull())
        set->tags = Latin1Of(q.value(15));

    q.prepare(QStringLiteral("SELECT %1 FROM repetitions WHERE set_id = ? ORDER BY rep")
                  .arg(QLatin1String(kRepetitionColumnsSql)));
    q.addBindValue(key);
    if (!q.exec())
        return Fail(error, Failure(q.lastError()));
    while (q.next()) {
        LoggedRepetition r;
        // Column 0 is set_id and is skipped; the values list starts at column 2.
        r.number = q.value(1).toInt();
        for (int c = 0; c < kRepetitionColumns; ++c)
            r.values[static_cast<std::size_t>(c)] = q.value(2 + c).toDouble();
        int at = 2 + kRepetitionColumns;
        r.meanPropulsiveVelocity = OptionalDouble(q.value(at++));
        r.peakVelocity = OptionalDouble(q.value(at++));
        r.meanPower = OptionalDouble(q.value(at++));
        r.peakPower = OptionalDouble(q.value(at++));
        r.velocityLoss = OptionalDouble(q.value(at++));
        // A NULL flag leaves the optional empty instead of reading as false.
        if (!q.value(at).isNull())
            r.cutOff = q.value(at).toInt() != 0;
        ++at;
        r.concentricDuration = OptionalDouble(q.value(at++));
        r.rangeOfMotion = OptionalDouble(q.value(at++));
        r.eccentricDuration = OptionalDouble(q.value(at++));
        r.eccentricMeanVelocity = OptionalDouble(q.value(at++));
        if (!q.value(at).isNull())
            r.valid = q.value(at).toInt() != 0;
        ++at;
        r.excluded = q.value(at++).toInt() != 0;
        r.note = Latin1Of(q.value(at++));
        r.meanVelocity = OptionalDouble(q.value(at));
        set->repetitions.push_back(std::move(r));
    }
    return true;
}

}  // namespace tavrix

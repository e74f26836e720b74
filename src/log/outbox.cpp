/*
 * A local SQLite queue of log entries (new sets and edits) waiting for the log, together with the
 * drain that hands them over. Each entry is written as one compact JSON text under a growing
 * sequence number, and EntryFromJson reads it back, refusing anything it cannot rebuild.
 * SendOutbox takes the oldest entries in batches and gives each one to LogStore::Store or Apply.
 * It removes an entry from the queue only after the log has taken it, so a crash between the two
 * steps sends the entry again, and its set id keeps it stored once. The first failure stops the
 * drain.
 */
#include "log/outbox.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace tavrix {

namespace {

// Latin-1 maps each byte to one character and back, so 8-bit names and notes come through the JSON
// text unchanged; Bytes does the reverse.
QString Text(const std::string& latin1) {
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}
std::string Bytes(const QJsonValue& v) {
    return v.toString().toLatin1().toStdString();
}

// An absent value is written as JSON null, and the readers below turn it back into nothing.
QJsonValue Opt(const std::optional<double>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
QJsonValue Opt(const std::optional<int>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
QJsonValue Opt(const std::optional<bool>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
QJsonValue Opt(const std::optional<std::string>& v) {
    return v ? QJsonValue(Text(*v)) : QJsonValue(QJsonValue::Null);
}
// A null, a missing key or a value of another JSON type all read as nothing.
std::optional<double> OptDouble(const QJsonValue& v) {
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}
std::optional<int> OptInt(const QJsonValue& v) {
    return v.isDouble() ? std::optional<int>(v.toInt()) : std::nullopt;
}
std::optional<bool> OptBool(const QJsonValue& v) {
    return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
}
std::optional<std::string> OptString(const QJsonValue& v) {
    return v.isString() ? std::optional<std::string>(Bytes(v)) : std::nullopt;
}

// A time is kept as its log text inside an object, so it round-trips through LogTimeText and
// ParseLogTime.
QJsonObject TimeJson(const DateTime& t) {
    return {{"text", Text(LogTimeText(t))}};
}
// A missing or malformed time gives nothing, which makes SetFrom refuse the whole set.
std::optional<DateTime> TimeFrom(const QJsonValue& v) {
    return ParseLogTime(v.toObject().value(QStringLiteral("text")).toString().toStdString());
}

QJsonObject SetJson(const LoggedSet& s) {
    QJsonArray reps;
    for (const LoggedRepetition& r : s.repetitions) {
        QJsonArray values;
        for (double v : r.values)
            values.append(v);
        reps.append(QJsonObject{{"number", r.number},
                                {"values", values},
                                {"note", Text(r.note)},
                                {"meanVelocity", Opt(r.meanVelocity)},
                                {"meanPropulsiveVelocity", Opt(r.meanPropulsiveVelocity)},
                                {"peakVelocity", Opt(r.peakVelocity)},
                                {"meanPower", Opt(r.meanPower)},
                                {"peakPower", Opt(r.peakPower)},
                                {"velocityLoss", Opt(r.velocityLoss)},
                                {"cutOff", Opt(r.cutOff)},
                                {"concentricDuration", Opt(r.concentricDuration)},
                                {"rangeOfMotion", Opt(r.rangeOfMotion)},
                                {"eccentricDuration", Opt(r.eccentricDuration)},
                                {"eccentricMeanVelocity", Opt(r.eccentricMeanVelocity)},
                                {"valid", Opt(r.valid)},
                                {"excluded", r.excluded}});
    }
    // "type" tells EntryFromJson which reader to use, and these field names are the stored format,
    // so renaming one leaves queued entries unreadable. The source path uses the local 8-bit
    // encoding, not Latin-1, and SetFrom decodes it the same way.
    return {{"type", "set"},
            {"setId", Text(s.setId)},
            {"station", Text(s.station)},
            {"team", Text(s.team)},
            {"athlete", Text(s.athlete)},
            {"exercise", Text(s.exercise)},
            {"loadKg", s.loadKg},
            {"bodyMassKg", Opt(s.bodyMassKg)},
            {"started", TimeJson(s.started)},
            {"ended", TimeJson(s.ended)},
            {"recorded", s.recorded},
            {"sourceFile", QString::fromLocal8Bit(s.sourceFile)},
            {"notes", Text(s.notes)},
            {"setType", Opt(s.setType)},
            {"tags", Opt(s.tags)},
            {"rpe", Opt(s.rpe)},
            {"rir", Opt(s.rir)},
            {"repetitions", reps}};
}

std::optional<LoggedSet> SetFrom(const QJsonObject& o) {
    LoggedSet s;
    s.setId = Bytes(o.value("setId"));
    const auto started = TimeFrom(o.value("started"));
    const auto ended = TimeFrom(o.value("ended"));
    // An entry without an id, with an unreadable time or without a repetitions array is refused
    // whole; the other fields fall back to 0, false or empty when they are missing.
    if (s.setId.empty() || !started || !ended || !o.value("repetitions").isArray())
        return std::nullopt;
    s.station = Bytes(o.value("station"));
    s.team = Bytes(o.value("team"));
    s.athlete = Bytes(o.value("athlete"));
    s.exercise = Bytes(o.value("exercise"));
    s.loadKg = o.value("loadKg").toDouble();
    s.bodyMassKg = OptDouble(o.value("bodyMassKg"));
    s.started = *started;
    s.ended = *ended;
    s.recorded = o.value("recorded").toBool();
    s.sourceFile = o.value("sourceFile").toString().toLocal8Bit().toStdString();
    s.notes = Bytes(o.value("notes"));
    s.setType = OptString(o.value("setType"));
    s.tags = OptString(o.value("tags"));
    s.rpe = OptDouble(o.value("rpe"));
    s.rir = OptInt(o.value("rir"));
    for (const QJsonValue& value : o.value("repetitions").toArray()) {
        const QJsonObject ro = value.toObject();
        const QJsonArray values = ro.value("values").toArray();
        // A values array without exactly kRepetitionColumns entries refuses the whole set, so no
        // repetition is kept with figures shifted or missing.
        if (values.size() != kRepetitionColumns)
            return std::nullopt;
        LoggedRepetition r;
        r.number = ro.value("number").toInt();
        for (int c = 0; c < kRepetitionColumns; ++c)
            r.values[static_cast<std::size_t>(c)] = values[c].toDouble();
        r.note = Bytes(ro.value("note"));
        r.meanVelocity = OptDouble(ro.value("meanVelocity"));
        r.meanPropulsiveVelocity = OptDouble(ro.value("meanPropulsiveVelocity"));
        r.peakVelocity = OptDouble(ro.value("peakVelocity"));
        r.meanPower = OptDouble(ro.value("meanPower"));
        r.peakPower = OptDouble(ro.value("peakPower"));
        r.velocityLoss = OptDouble(ro.value("velocityLoss"));
        r.cutOff = OptBool(ro.value("cutOff"));
        r.concentricDuration = OptDouble(ro.value("concentricDuration"));
        r.rangeOfMotion = OptDouble(ro.value("rangeOfMotion"));
        r.eccentricDuration = OptDouble(ro.value("eccentricDuration"));
        r.eccentricMeanVelocity = OptDouble(ro.value("eccentricMeanVelocity"));
        r.valid = OptBool(ro.value("valid"));
        r.excluded = ro.value("excluded").toBool();
        s.repetitions.push_back(std::move(r));
    }
    return s;
}

QJsonObject EditJson(const LogEdit& e) {
    return {{"type", "edit"},
            {"kind", static_cast<int>(e.kind)},
            {"setId", Text(e.setId)},
            {"repetition", e.repetition},
            {"text", Text(e.text)},
            {"excluded", e.excluded},
            {"rpe", Opt(e.rpe)},
            {"rir", Opt(e.rir)},
            {"setType", Opt(e.setType)},
            {"tags", Opt(e.tags)}};
}

std::optional<LogEdit> EditFrom(const QJsonObject& o) {
    LogEdit e;
    // A missing kind reads as -1 and is refused, like any number past Rating.
    const int kind = o.value("kind").toInt(-1);
    if (kind < 0 || kind > static_cast<int>(LogEdit::Kind::Rating))
        return std::nullopt;
    e.kind = static_cast<LogEdit::Kind>(kind);
    e.setId = Bytes(o.value("setId"));
    if (e.setId.empty())
        return std::nullopt;
    e.repetition = o.value("repetition").toInt();
    e.text = Bytes(o.value("text"));
    e.excluded = o.value("excluded").toBool();
    e.rpe = OptDouble(o.value("rpe"));
    e.rir = OptInt(o.value("rir"));
    e.setType = OptString(o.value("setType"));
    e.tags = OptString(o.value("tags"));
    return e;
}

}  // namespace

QByteArray EntryJson(const LogEntry& entry) {
    // An entry that does not hold a set is taken to hold an edit.
    const QJsonObject o = std::holds_alternative<LoggedSet>(entry)
                              ? SetJson(std::get<LoggedSet>(entry))
                              : EditJson(std::get<LogEdit>(entry));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<LogEntry> EntryFromJson(const QByteArray& json) {
    // Text that is not a JSON object, an unknown type, or a set or edit that is refused all give
    // nothing, and Oldest counts each of them as unreadable.
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QString type = o.value("type").toString();
    if (type == QStringLiteral("set")) {
        if (auto s = SetFrom(o))
            return LogEntry(std::move(*s));
    } else if (type == QStringLiteral("edit")) {
        if (auto e = EditFrom(o))
            return LogEntry(std::move(*e));
    }
    return std::nullopt;
}

Outbox::Outbox(QString connectionName) : connectionName_(std::move(connectionName)) {}

Outbox::~Outbox() {
    if (db_.isValid()) {
        db_.close();
        // The handle is let go before removeDatabase, because Qt expects no copy of the connection
        // to be in use when it is removed.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

bool Outbox::Open(const QString& path, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db_.setDatabaseName(path);
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db_.open()) {
        if (error)
            *error = db_.lastError().text();
        return false;
    }
    QSqlQuery q(db_);
    // WAL lets a reader work alongside this writer, and synchronous=FULL makes a committed entry
    // survive a power loss.
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // AUTOINCREMENT never reuses a sequence number, even after the newest rows are removed, so
    // ordering by sequence gives the order in which entries were put.
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS outbox (sequence INTEGER PRIMARY KEY "
                               "AUTOINCREMENT, entry TEXT NOT NULL)"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

bool Outbox::Put(const LogEntry& entry, QString* error) {
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("INSERT INTO outbox (entry) VALUES (?)"));
    // Stored as UTF-8 text; Oldest turns it back into bytes before parsing.
    q.addBindValue(QString::fromUtf8(EntryJson(entry)));
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

std::vector<OutboxItem> Outbox::Oldest(int limit, int* unreadable) {
    std::vector<OutboxItem> items;
    if (unreadable)
        *unreadable = 0;
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    // Oldest first, at most limit rows. If the query fails, the list comes back empty, and
    // SendOutbox takes that as nothing to send.
    q.prepare(QStringLiteral("SELECT sequence, entry FROM outbox ORDER BY sequence LIMIT ?"));
    q.addBindValue(limit);
    if (!q.exec())
        return items;
    while (q.next()) {
        // An unreadable row is counted but not returned, so it stays in the table and is never
        // removed here.
        if (auto entry = EntryFromJson(q.value(1).toString().toUtf8()))
            items.push_back({q.value(0).toLongLong(), std::move(*entry)});
        else if (unreadable)
            ++*unreadable;
    }
    return items;
}

bool Outbox::Remove(qint64 sequence, QString* error) {
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("DELETE FROM outbox WHERE sequence = ?"));
    q.addBindValue(sequence);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

int Outbox::Count() {
    QSqlQuery q(db_);
    // Also 0 when the count cannot be read.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM outbox")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

// With 120 readable entries the batches are 50, 50 and 20; an empty read then ends the loop with
// sent at 120 and waiting at 0.
SyncOutcome SendOutbox(Outbox& outbox, LogStore& log) {
    SyncOutcome outcome;
    constexpr int kBatch = 50;
    for (;;) {
        int unreadable = 0;
        const std::vector<OutboxItem> items = outbox.Oldest(kBatch, &unreadable);
        if (items.empty())
            break;
        bool stopped = false;
        for (const OutboxItem& item : items) {
            QString error;
            bool taken = false;
            if (const auto* set = std::get_if<LoggedSet>(&item.entry))
                taken = log.Store(*set, &error) != StoreResult::Failed;
            else
                taken = log.Apply(std::get<LogEdit>(item.entry), &error);
            // Stopping at the first refused entry keeps the order: Apply returns true for a set
            // not yet in the log, so an edit that overtook its set would be dropped.
            if (!taken) {
                outcome.why = error;
                stopped = true;
                break;
            }
            // Taken and then lost before the removal: sent again, stored once by its id.
            if (!outbox.Remove(item.sequence, &error)) {
                outcome.why = error;
                stopped = true;
                break;
            }
            ++outcome.sent;
        }
        // Unreadable entries stay at the front of the queue and take up batch slots, so the drain
        // ends after the batch that met them instead of reading them again.
        if (stopped || unreadable > 0)
            break;
    }
    outcome.waiting = outbox.Count();
    // When entries are left and no error was reported, the reason given is that an entry cannot be
    // read.
    if (outcome.waiting > 0 && outcome.why.isEmpty())
        outcome.why = QStringLiteral("an entry of the outbox cannot be read");
    return outcome;
}

}  // namespace tavrix

#pragma once

// The training log's database, on one connection owned by the thread that made it: the
// schema brought up to date (or, when a newer program made it, read but never written), sets
// stored in one transaction each and once only, later edits, and the lists the history
// window, tavrix-profile and tavrix-log read. Works the same on SQLite and PostgreSQL.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/history.h"
#include "log/log_target.h"
#include "log/logged_set.h"

namespace tavrix {

// The schema this program writes; an older log is migrated up to it.
inline constexpr int kLogSchemaVersion = 2;

enum class StoreResult { Added, AlreadyThere, Failed };

struct SetAnnotation;

// A change to a set already logged.
struct LogEdit {
    enum class Kind { SetNotes, RepetitionNote, Exclusion, Rating };
    Kind kind = Kind::SetNotes;
    std::string setId;
    int repetition = 0;         // RepetitionNote, Exclusion
    std::string text;           // SetNotes, RepetitionNote
    bool excluded = false;      // Exclusion: taken out by hand, or put back (then it counts)
    std::optional<double> rpe;  // Rating
    std::optional<int> rir;     // Rating
    std::optional<std::string> setType, tags;  // Rating

    static LogEdit SetNotesOf(std::string setId, std::string notes);
    static LogEdit NoteOf(std::string setId, int repetition, std::string note);
    static LogEdit ExclusionOf(std::string setId, int repetition, bool excluded);
    static LogEdit RatingOf(std::string setId, const SetAnnotation& annotation);
};

struct SetFilter {
    QString team, athlete, exercise;       // empty: any
    std::optional<DateTime> since, until;  // whole days, both included
};

struct SetListRow {
    QString setId, station, team, athlete, exercise;
    double loadKg = 0;
    QString started;  // YYYY-MM-DD HH:MM:SS
    SetFigures figures;
};

struct TeamAthlete {
    QString team, athlete;
};

// An athlete's body mass as their folder keeps it.
struct AthleteBodyMass {
    std::string team, athlete;  // 8-bit text, as in a set
    double kg = 0;
};

class LogStore {
  public:
    // Each store has its own connection, named so two stores of one thread stay apart.
    explicit LogStore(QString connectionName);
    ~LogStore();
    LogStore(const LogStore&) = delete;
    LogStore& operator=(const LogStore&) = delete;

    // Connects and brings the schema up to date. False with the reason when the database
    // cannot be reached or its schema cannot be made.
    bool Open(const LogTarget& target, QString* error);
    void Close();
    bool IsOpen() const;
    // A log made by a newer program is read, never written: the reason says so.
    bool ReadOnly() const { return !readOnlyReason_.isEmpty(); }
    QString ReadOnlyReason() const { return readOnlyReason_; }
    int SchemaVersion() const { return schemaVersion_; }

    // Stores a set with its repetitions in one transaction; a set whose id is there already
    // is left as it is.
    StoreResult Store(const LoggedSet& set, QString* error);
    // Several sets in one transaction (an import): counts what was added and what was there.
    bool StoreAll(const std::vector<LoggedSet>& sets, int* added, int* alreadyThere,
                  QString* error);
    // Readies a station's connection for its first stop, which then costs no more than the
    // next: the names the log knows are read at once instead of one by one at that stop.
    bool Warm(QString* error);
    // The athletes' body masses, in one transaction; an athlete not yet in the log is added.
    bool StoreBodyMasses(const std::vector<AthleteBodyMass>& masses, QString* error);
    // True once applied, and when the set is not in the log (nothing to change).
    bool Apply(const LogEdit& edit, QString* error);
    bool Contains(const QString& setId);
    // A set of the same athlete, exercise, load, end and count of repetitions under another
    // id: the set logged at its stop, met again in its file.
    bool HasEquivalent(const LoggedSet& set);

    bool ListSets(const SetFilter& filter, std::vector<SetListRow>* rows, QString* error);
    // An athlete's sets as the history window shows them, newest first.
    bool ReadHistory(const QString& team, const QString& athlete, History* history, QString* error);
    bool Athletes(std::vector<TeamAthlete>* athletes, QString* error);
    // The repetitions of one set, for checks and exports.
    bool ReadSet(const QString& setId, LoggedSet* set, QString* error);

  private:
    struct SetKeys {
        qint64 station = 0, athlete = 0, exercise = 0;
    };

    bool Begin(QString* error);
    bool Migrate(QString* error);
    bool StoreInTransaction(const LoggedSet& set, StoreResult* result, QString* error);
    // PostgreSQL: the set, its repetitions and the athlete's body mass in one statement.
    bool InsertOnServer(const LoggedSet& set, const SetKeys& keys, StoreResult* result,
                        QString* error);
    // The repetitions from `from` on, a few hundred a statement.
    // Runs a set's insert, its first `inserted` repetitions bound with it, and puts in the
    // rest; a set already there (its id known) is left as it is.
    bool RunSetInsert(QSqlQuery& insert, const LoggedSet& set, std::size_t inserted,
                      StoreResult* result, QString* error);
    bool InsertRepetitions(const LoggedSet& set, qint64 setKey, std::size_t from, QString* error);
    // A statement prepared once a connection: a club server is asked to prepare, and later to
    // forget, each statement only once rather than at every set.
    QSqlQuery* Statement(const QString& sql, QString* error);
    void TrimStatements();

    std::optional<SetKeys> Keys(const LoggedSet& set, QString* error);
    // The keys when this connection knows every name already: nothing to ask the database.
    std::optional<SetKeys> CachedKeys(const LoggedSet& set) const;
    std::optional<qint64> IdOf(const char* table, const QString& name, QString* error);
    std::optional<qint64> AthleteId(qint64 team, const QString& athlete, QString* error);
    // The id of the row `select` finds, put in by `insert` first when it is not there; both
    // take `values`. The id is kept under `key`.
    std::optional<qint64> FindOrInsert(const QString& key, QSqlQuery& select, QSqlQuery& insert,
                                       const QVariantList& values, QString* error);
    std::optional<qint64> KnownId(const QString& key) const;
    static QString NameKey(const char* table, const QString& name);
    static QString AthleteKey(qint64 team, const QString& athlete);

    // Names already found in the log, by table: a set costs one statement, not nine.
    // Names inserted by a transaction join them only once it is committed.
    std::map<QString, qint64> ids_, pendingIds_;
    std::map<QString, QSqlQuery> statements_;

    QString connectionName_;
    QSqlDatabase db_;
    LogTarget target_;
    QString readOnlyReason_;
    int schemaVersion_ = 0;
};

}  // namespace tavrix

#pragma once

// The station's own outbox: every set (and every later edit of one) goes here first, in a
// local SQLite file, and leaves it only once the log has taken it. So a set survives a server
// that is away, a network that drops and a program killed in the middle of a write; a set
// sent twice is stored once by its id.

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

#include "log/log_store.h"
#include "log/logged_set.h"

namespace tavrix {

using LogEntry = std::variant<LoggedSet, LogEdit>;

struct OutboxItem {
    qint64 sequence = 0;
    LogEntry entry;
};

class Outbox {
  public:
    explicit Outbox(QString connectionName);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    bool Open(const QString& path, QString* error);
    // Once this returns true the entry is on disk.
    bool Put(const LogEntry& entry, QString* error);
    // The oldest entries first; an entry that cannot be read back is left out and counted
    // in `unreadable` (it stays in the file for a look by hand).
    std::vector<OutboxItem> Oldest(int limit, int* unreadable = nullptr);
    bool Remove(qint64 sequence, QString* error);
    int Count();

  private:
    QString connectionName_;
    QSqlDatabase db_;
};

// An entry as text and back; nothing when the text is not one.
QByteArray EntryJson(const LogEntry& entry);
std::optional<LogEntry> EntryFromJson(const QByteArray& json);

struct SyncOutcome {
    int sent = 0;     // taken by the log (or there already)
    int waiting = 0;  // still in the outbox
    QString why;      // why they wait, when they do
};

// Sends the outbox to the log, oldest first, each entry on its own; stops at the first that
// the log does not take, so the order of a set and its edits is kept.
SyncOutcome SendOutbox(Outbox& outbox, LogStore& log);

}  // namespace tavrix

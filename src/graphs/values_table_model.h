#pragma once

// The values table's rows: one per finished repetition, row r for the repetition numbered
// r + 1, in fifteen columns of text. A row keeps the texts it was published with, the note
// column changing only through SetNote, so what the table shows and what the repetitions file
// writes are one and the same whatever later happens to the records (a reset, a reopened file,
// another locale).

#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/analysis.h"
#include "engine/model.h"

namespace tavrix {

class ValuesTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    static constexpr int kNoteColumn = kValueColumns - 1;

    // Where a note typed for row r goes: the record of repetition r + 1.
    using NoteWriter = std::function<void(std::int32_t repetition, const std::string& note)>;

    explicit ValuesTableModel(NoteWriter writeNote, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // The text of a cell (display role), Latin-1 as the files hold it.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The column titles, across.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Selectable, never editable in place: a note is typed in a box of its own.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // One repetition published: its row goes below the others, or is held during a replay.
    void Append(const ValueRow& row);
    // A recording being reopened: rows appended meanwhile are held and all come in at the end
    // in one insertion, so the view lays itself out once rather than once a row.
    void BeginReplay();
    void EndReplay();
    bool Replaying() const { return replaying_; }
    // Empties the table and drops any held rows.
    void Clear();

    // The note of row `row`: stored in its record and shown in the note column. False, and
    // nothing changed, for a row that does not exist.
    bool SetNote(int row, const std::string& note);

    const std::vector<ValueRow>& Rows() const { return rows_; }

  private:
    NoteWriter writeNote_;
    std::vector<ValueRow> rows_;
    std::vector<ValueRow> held_;
    bool replaying_ = false;
};

}  // namespace tavrix

#pragma once

// The values table: row r is repetition r + 1 of the session, in fifteen columns of text read
// from its record as the analysis left it. The rows are the repetitions published so far: the
// records of those are final, their notes aside, which change only through SetNote.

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

    // `records` (the session's repetitions) and `locale` must outlive the model.
    ValuesTableModel(const std::vector<RepetitionRecord>& records, const TextLocale& locale,
                     NoteWriter writeNote, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // The text of a cell (display role), Latin-1 as the files hold it; grey for a row that
    // does not count (foreground role).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The column titles, across.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Selectable, never editable in place: a note is typed in a box of its own.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // One more repetition published: its row goes below the others, or is held during a
    // replay.
    void Append();
    // Row `row` was shown before and its record has changed since (a lift that went on).
    void Refresh(int row);
    // Whether row `row` counts for the set's figures: a row that does not is greyed.
    void SetCounted(const std::vector<bool>& counted);
    bool Counted(int row) const;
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

    // The texts of every row, as shown.
    std::vector<ValueRow> Rows() const;

  private:
    ValueRow RowAt(int row) const;

    const std::vector<RepetitionRecord>& records_;
    const TextLocale& locale_;
    NoteWriter writeNote_;
    int rows_ = 0;
    std::vector<bool> counted_;  // by row; a row past its end counts
    int held_ = 0;
    bool replaying_ = false;
};

}  // namespace tavrix

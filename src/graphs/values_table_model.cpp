/*
 * Shows a borrowed vector of repetition records as a Qt table model, where row r is records_[r +
 * 1] turned into text by ValueRowOf. The number of rows is kept apart in rows_ and grows only
 * through Append or EndReplay, so records beyond it stay hidden. During a replay Append only
 * counts held rows, and EndReplay inserts them all in one notification. A separate counted_ vector
 * greys rows through the foreground role. SetNote hands the text to the NoteWriter callback and
 * then repaints only the note cell.
 */
#include "graphs/values_table_model.h"

#include <QColor>
#include <utility>

#include "graphs/values_columns.h"

namespace tavrix {

ValuesTableModel::ValuesTableModel(const std::vector<RepetitionRecord>& records,
                                   const TextLocale& locale, NoteWriter writeNote, QObject* parent)
    : QAbstractTableModel(parent),
      records_(records),
      locale_(locale),
      writeNote_(std::move(writeNote)) {}

ValueRow ValuesTableModel::RowAt(int row) const {
    // Row r reads record r + 1, so record 0 is never shown. A row with no record yet yields an
    // empty ValueRow instead of reading past the end: for example, row 4 when records_ holds five
    // entries gives k = 5.
    const auto k = static_cast<std::size_t>(row) + 1;
    if (k >= records_.size())
        return ValueRow{};
    return ValueRowOf(static_cast<std::int32_t>(k), records_[k], locale_);
}

std::vector<ValueRow> ValuesTableModel::Rows() const {
    std::vector<ValueRow> rows;
    // The loop runs over rows_, not records_, so records that have not been published are left
    // out.
    rows.reserve(static_cast<std::size_t>(rows_));
    for (int r = 0; r < rows_; ++r)
        rows.push_back(RowAt(r));
    return rows;
}

int ValuesTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int ValuesTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kValueColumns;
}

QVariant ValuesTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == Qt::ForegroundRole)
        return Counted(index.row()) ? QVariant() : QVariant(QColor(Qt::gray));
    if (role != Qt::DisplayRole)
        return {};
    const std::string text = RowAt(index.row())[static_cast<std::size_t>(index.column())];
    // Each byte of the cell text becomes one Latin-1 character.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant ValuesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= kValueColumns)
        return {};
    return QString::fromLatin1(ValueColumns()[static_cast<std::size_t>(section)].title);
}

Qt::ItemFlags ValuesTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void ValuesTableModel::Append() {
    if (replaying_) {
        ++held_;
        return;
    }
    beginInsertRows({}, rows_, rows_);
    ++rows_;
    endInsertRows();
}

void ValuesTableModel::Refresh(int row) {
    if (row < 0 || row >= rows_)
        return;
    emit dataChanged(index(row, 0), index(row, kValueColumns - 1), {Qt::DisplayRole});
}

void ValuesTableModel::SetCounted(const std::vector<bool>& counted) {
    if (counted == counted_)
        return;
    counted_ = counted;
    // The guard avoids a range ending at row -1 on an empty table. The new flags are stored either
    // way and apply to rows appended later.
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, kValueColumns - 1), {Qt::ForegroundRole});
}

bool ValuesTableModel::Counted(int row) const {
    // A row outside counted_ counts, so a short or empty vector leaves those rows in the normal
    // colour.
    return row < 0 || static_cast<std::size_t>(row) >= counted_.size() ||
           counted_[static_cast<std::size_t>(row)];
}

void ValuesTableModel::BeginReplay() {
    replaying_ = true;
    held_ = 0;
}

void ValuesTableModel::EndReplay() {
    if (!replaying_)
        return;
    replaying_ = false;
    if (held_ > 0) {
        // For example, with 3 rows shown and 5 held, rows 3 to 7 are inserted in one step.
        beginInsertRows({}, rows_, rows_ + held_ - 1);
        rows_ += held_;
        endInsertRows();
    }
    held_ = 0;
}

void ValuesTableModel::Clear() {
    // Held rows are dropped even in the middle of a replay. replaying_ is left as it is, so a
    // later EndReplay inserts only the rows Append holds after this point.
    held_ = 0;
    counted_.clear();
    if (rows_ == 0)
        return;
    beginResetModel();
    rows_ = 0;
    endResetModel();
}

bool ValuesTableModel::SetNote(int row, const std::string& note) {
    if (row < 0 || row >= rows_)
        return false;
    if (writeNote_)
        writeNote_(static_cast<std::int32_t>(row) + 1, note);
    const QModelIndex cell = index(row, kNoteColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
    return true;
}

}  // namespace tavrix

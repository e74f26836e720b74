#include "graphs/values_table_model.h"

#include <utility>

#include "graphs/values_columns.h"

namespace tavrix {

ValuesTableModel::ValuesTableModel(NoteWriter writeNote, QObject* parent)
    : QAbstractTableModel(parent), writeNote_(std::move(writeNote)) {}

int ValuesTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ValuesTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kValueColumns;
}

QVariant ValuesTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const std::string& text =
        rows_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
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

void ValuesTableModel::Append(const ValueRow& row) {
    if (replaying_) {
        held_.push_back(row);
        return;
    }
    const int at = static_cast<int>(rows_.size());
    beginInsertRows({}, at, at);
    rows_.push_back(row);
    endInsertRows();
}

void ValuesTableModel::BeginReplay() {
    replaying_ = true;
    held_.clear();
}

void ValuesTableModel::EndReplay() {
    if (!replaying_)
        return;
    replaying_ = false;
    if (!held_.empty()) {
        const int first = static_cast<int>(rows_.size());
        beginInsertRows({}, first, first + static_cast<int>(held_.size()) - 1);
        rows_.insert(rows_.end(), std::make_move_iterator(held_.begin()),
                     std::make_move_iterator(held_.end()));
        endInsertRows();
    }
    held_.clear();
    held_.shrink_to_fit();
}

void ValuesTableModel::Clear() {
    held_.clear();
    if (rows_.empty())
        return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

bool ValuesTableModel::SetNote(int row, const std::string& note) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return false;
    const auto r = static_cast<std::size_t>(row);
    if (writeNote_)
        writeNote_(static_cast<std::int32_t>(r) + 1, note);
    rows_[r][kNoteColumn] = note;
    const QModelIndex cell = index(row, kNoteColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
    return true;
}

}  // namespace tavrix

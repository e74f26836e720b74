/*
 * Provides the column table and heading, and a list box for one column of the values list that
 * reports the user's key releases, left presses and double-clicks together with its column index.
 * Every signal is emitted after the base QListWidget has handled the event, so receivers see the
 * box's selection already moved.
 */
#include "graphs/values_list.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace tavrix {

// Built once on the first call; the order is absolute values, concentric phase, eccentric phase,
// then the note.
const std::array<ValueColumn, kValueListColumns>& ValueColumns() {
    static const QColor white(255, 255, 255);
    static const QColor yellow(255, 255, 0);
    static const QColor green(0, 255, 0);
    static const std::array<ValueColumn, kValueListColumns> columns = {{
        {"N\xB0Rep", white},
        {"Time", white},
        {"Duration", yellow},
        {"Shift", yellow},
        {"AVGspeed", yellow},
        {"MAXspeed", yellow},
        {"TonMAXspeed", yellow},
        {"SonMAXspeed", yellow},
        {"Duration", white},
        {"Shift", white},
        {"AVGspeed", white},
        {"MAXspeed", white},
        {"TonMAXspeed", white},
        {"SonMAXspeed", white},
        {"NOTE", green},
    }};
    return columns;
}

QString ValuesHeading() {
    return QString(5, QLatin1Char(' ')) + QStringLiteral("ABSOLUTE VALUES") +
           QString(41, QLatin1Char(' ')) + QStringLiteral("CONCENTRIC PHASE") +
           QString(64, QLatin1Char(' ')) + QStringLiteral("ECCENTRIC PHASE");
}

ValuesListBox::ValuesListBox(int index, QWidget* parent) : QListWidget(parent), index_(index) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Scrolling per item makes the vertical scroll bar count rows, which topRow and setTopRow
    // depend on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line of the same font: without this each new row lays out all the
    // rows again, and a long recording reopened would take minutes.
    setUniformItemSizes(true);
}

int ValuesListBox::topRow() const {
    return verticalScrollBar()->value();
}

// Out-of-range rows are clamped by the scroll bar to its own range.
void ValuesListBox::setTopRow(int row) {
    verticalScrollBar()->setValue(row);
}

void ValuesListBox::selectRow(int row) {
    // Out of range, both the current row and the selection are cleared so no row stays
    // highlighted.
    if (row < 0 || row >= count()) {
        setCurrentRow(-1);
        clearSelection();
        return;
    }
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void ValuesListBox::keyReleaseEvent(QKeyEvent* event) {
    // Passed to the base first, so the key has already moved the current row when the signal is
    // emitted.
    QListWidget::keyReleaseEvent(event);
    emit keyReleased(index_);
}

void ValuesListBox::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    // Emitted only for the left button, after the base press has selected the row under the
    // pointer.
    if (event->button() == Qt::LeftButton)
        emit leftPressed(index_);
}

void ValuesListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // Below the last row indexAt gives an invalid index, whose row() is -1.
    const int row = indexAt(event->position().toPoint()).row();
    QListWidget::mouseDoubleClickEvent(event);
    // Emitted for a double-click with any mouse button.
    emit listDoubleClicked(index_, row);
}

}  // namespace tavrix

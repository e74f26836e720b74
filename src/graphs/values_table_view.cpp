#include "graphs/values_table_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <numeric>

namespace tavrix {

namespace {

constexpr QMargins kFrameMargins(0, 1, 0, 1);

// Cells drawn inside their column's frame lines, as the items of a framed list are.
class FramedCellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->rect.adjust(1, 0, -1, 0);
    }
};

}  // namespace

ValuesTableView::ValuesTableView(QWidget* parent) : QTableView(parent) {
    backgrounds_.fill(Qt::white);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setFrameShape(QFrame::NoFrame);
    // The columns' frames are drawn by hand; the top and bottom lines sit in these margins so
    // that they never cover a row.
    setViewportMargins(kFrameMargins);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(new FramedCellDelegate(this));

    horizontalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is one line of the same font, of a fixed height: a reopened hour of thousands
    // of rows is never measured row by row.
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FitRowHeight();
}

void ValuesTableView::FitRowHeight() {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("0");
    const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    verticalHeader()->setDefaultSectionSize(std::max(size.height(), fontMetrics().height()));
}

void ValuesTableView::PlaceColumns(const std::array<QRect, kValueListColumns>& columns) {
    QRect all = columns.front();
    for (const QRect& r : columns)
        all = all.united(r);
    for (std::size_t i = 0; i < columns.size(); ++i)
        widths_[i] = columns[i].width();
    setGeometry(all);
    FitRowHeight();
    updateGeometries();
}

void ValuesTableView::updateGeometries() {
    const int last = kValueListColumns - 1;
    for (int i = 0; i < last; ++i) {
        if (columnWidth(i) != widths_[static_cast<std::size_t>(i)])
            setColumnWidth(i, widths_[static_cast<std::size_t>(i)]);
    }
    // The last column takes the rest of the width, narrower while the scroll bar shows, so the
    // table never scrolls sideways.
    const int rest = viewport()->width() - std::accumulate(widths_.begin(), widths_.end() - 1, 0);
    if (columnWidth(last) != std::max(0, rest))
        setColumnWidth(last, std::max(0, rest));
    QTableView::updateGeometries();
    // The table's own geometry puts the margins of its (hidden) headers in place of ours.
    if (viewportMargins() != kFrameMargins)
        setViewportMargins(kFrameMargins);
    KeepWholeRowsAtTheEnd();
}

void ValuesTableView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0)
        KeepWholeRowsAtTheEnd();
}

void ValuesTableView::KeepWholeRowsAtTheEnd() {
    // Scrolled to the end, a table sets its last row on the bottom edge and cuts the top one;
    // a list of rows keeps whole rows from the top, the last one whole too.
    const QScrollBar* bar = verticalScrollBar();
    QHeaderView* rows = verticalHeader();
    if (bar->maximum() > 0 && bar->value() == bar->maximum() &&
        rows->offset() != rows->sectionPosition(bar->value())) {
        rows->setOffsetToSectionPosition(bar->value());
        viewport()->update();
    }
}

QRect ValuesTableView::ColumnRect(int column) const {
    return QRect(x() + viewport()->x() + columnViewportPosition(column), y(), columnWidth(column),
                 height());
}

void ValuesTableView::SetColumnBackgrounds(
    const std::array<QColor, kValueListColumns>& backgrounds) {
    backgrounds_ = backgrounds;
    viewport()->update();
}

QColor ValuesTableView::ColumnBackground(int column) const {
    if (column < 0 || column >= kValueListColumns)
        return {};
    return backgrounds_[static_cast<std::size_t>(column)];
}

int ValuesTableView::CurrentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

bool ValuesTableView::IsSelected(int row, int column) const {
    return model() && selectionModel()->isSelected(model()->index(row, column));
}

void ValuesTableView::SelectRow(int row) {
    if (!model() || row < 0 || row >= model()->rowCount()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(
        model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ValuesTableView::TopRow() const {
    return verticalScrollBar()->value();
}

void ValuesTableView::SetTopRow(int row) {
    verticalScrollBar()->setValue(row);
}

QRect ValuesTableView::CellRect(int row, int column) const {
    return model() ? visualRect(model()->index(row, column)) : QRect();
}

int ValuesTableView::ColumnAt(const QPoint& viewportPos) const {
    return columnAt(viewportPos.x());
}

QColor ValuesTableView::FrameColour() const {
    return palette().color(QPalette::Window).darker(130);
}

QModelIndex ValuesTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Rows are picked in the first column: keys move up and down, never across.
    const QModelIndex moved = QTableView::moveCursor(action, modifiers);
    return moved.isValid() ? moved.siblingAtColumn(0) : moved;
}

void ValuesTableView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_X && event->modifiers() == Qt::NoModifier) {
        // Exclude or include the row picked: a partial lift, a re-rack, a ghost repetition.
        if (CurrentRow() >= 0)
            emit countToggled(CurrentRow());
        event->accept();
        return;
    }
    if (activeColumn_ != 0) {
        // A key in another column picks nothing: the row stays the first column's.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ValuesTableView::keyReleaseEvent(QKeyEvent* event) {
    QTableView::keyReleaseEvent(event);
    emit keyReleased(activeColumn_);
}

void ValuesTableView::contextMenuEvent(QContextMenuEvent* event) {
    const int row = rowAt(event->pos().y());
    if (row < 0 || !model())
        return;
    SelectRow(row);
    const bool counted = model()->data(model()->index(row, 0), Qt::ForegroundRole).isNull();
    // Shown without a nested event loop: the menu goes when it closes.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ValuesListMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* toggle = menu->addAction(counted ? QStringLiteral("Exclude Repetition")
                                              : QStringLiteral("Include Repetition"));
    toggle->setObjectName(QStringLiteral("mnuEscludiRipetizione"));
    toggle->setShortcut(QKeySequence(Qt::Key_X));
    connect(toggle, &QAction::triggered, this, [this, row] { emit countToggled(row); });
    menu->popup(event->globalPos());
}

void ValuesTableView::mousePressEvent(QMouseEvent* event) {
    const int column = ColumnAt(event->position().toPoint());
    const bool left = event->button() == Qt::LeftButton;
    if (left)
        activeColumn_ = column;
    pressedInFirst_ = left && column == 0;
    if (pressedInFirst_) {
        QTableView::mousePressEvent(event);
    } else {
        // Elsewhere a press only takes the focus: the selected row is the first column's.
        setFocus(Qt::MouseFocusReason);
        event->accept();
    }
    if (left)
        emit leftPressed(column);
}

void ValuesTableView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton || pressedInFirst_)
        QTableView::mouseMoveEvent(event);
    else
        event->accept();
}

void ValuesTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int column = ColumnAt(pos);
    const int row = indexAt(pos).row();
    if (column == 0)
        QTableView::mouseDoubleClickEvent(event);
    else
        event->accept();
    if (event->button() == Qt::LeftButton)
        emit cellDoubleClicked(column, row);
}

void ValuesTableView::paintEvent(QPaintEvent* event) {
    QWidget* area = viewport();
    {
        // Each column on its own background, below the last row too.
        QPainter painter(area);
        painter.fillRect(event->rect(), palette().base());
        for (int c = 0; c < kValueListColumns; ++c) {
            const QRect column(columnViewportPosition(c), 0, columnWidth(c), area->height());
            painter.fillRect(column & event->rect(), backgrounds_[static_cast<std::size_t>(c)]);
        }
    }
    QTableView::paintEvent(event);
    QPainter painter(area);
    painter.setPen(FrameColour());
    for (int c = 0; c < kValueListColumns; ++c) {
        const int left = columnViewportPosition(c);
        const int right = left + columnWidth(c) - 1;
        painter.drawLine(left, 0, left, area->height() - 1);
        painter.drawLine(right, 0, right, area->height() - 1);
    }
}

bool ValuesTableView::event(QEvent* event) {
    if (event->type() == QEvent::Paint) {
        // The top and bottom edges of the columns' frames, in the viewport's margins.
        QPainter painter(this);
        painter.setPen(FrameColour());
        painter.drawLine(0, 0, width() - 1, 0);
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
        return true;
    }
    return QTableView::event(event);
}

}  // namespace tavrix

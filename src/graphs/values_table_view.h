#pragma once

// The values table drawn as a row of fifteen framed columns, each on its own background. One
// row is selected across every column; the first column is where the user picks it: a left
// press or a key there reports the column, while presses and keys in the other columns leave
// the selection alone, and a double-click in the first column reports the row under the
// pointer (for a note).

#include <QTableView>
#include <array>

#include "graphs/graph_window_layout.h"

namespace tavrix {

class ValuesTableView : public QTableView {
    Q_OBJECT

  public:
    explicit ValuesTableView(QWidget* parent = nullptr);

    // Places the view over the columns' rectangles (in the parent's pixels, side by side and of
    // one height) and gives each column its width; the last one takes what the vertical scroll
    // bar leaves.
    void PlaceColumns(const std::array<QRect, kValueListColumns>& columns);
    // A column's rectangle in the parent's pixels.
    QRect ColumnRect(int column) const;
    // Backgrounds of the columns, also below the last row.
    void SetColumnBackgrounds(const std::array<QColor, kValueListColumns>& backgrounds);
    QColor ColumnBackground(int column) const;

    // The row picked (-1 for none) and whether it is selected in column `column`.
    int CurrentRow() const;
    bool IsSelected(int row, int column) const;
    // Selects row `row` across every column, or nothing for a row that does not exist.
    void SelectRow(int row);
    // The top row shown, as the scroll bar counts it (one step a row).
    int TopRow() const;
    void SetTopRow(int row);
    // The rectangle of a cell, in the viewport's pixels.
    QRect CellRect(int row, int column) const;

  signals:
    void keyReleased(int column);
    void leftPressed(int column);
    // `row` is the row under the pointer, -1 below the last one.
    void cellDoubleClicked(int column, int row);
    // The user asked to exclude or include row `row` (X, or the right button's menu).
    void countToggled(int row);

  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    int ColumnAt(const QPoint& viewportPos) const;
    QColor FrameColour() const;
    void FitRowHeight();
    void KeepWholeRowsAtTheEnd();

    std::array<QColor, kValueListColumns> backgrounds_;
    std::array<int, kValueListColumns> widths_{};
    // The column last pressed with the left button: keys pick rows only when it is the first.
    int activeColumn_ = 0;
    bool pressedInFirst_ = false;
};

}  // namespace tavrix

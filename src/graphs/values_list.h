#pragma once

// One column of the values list: a list box that reports the user's key releases, left-button
// presses and double-clicks with its column index, after the box has moved its own selection.

#include <QColor>
#include <QListWidget>
#include <QString>
#include <array>

#include "graphs/graph_window_layout.h"

namespace tavrix {

struct ValueColumn {
    const char* title;
    QColor background;
};

// Titles and backgrounds of the fifteen columns: absolute values, the concentric phase in
// yellow, the eccentric phase, and the note in green.
const std::array<ValueColumn, kValueListColumns>& ValueColumns();

// The heading over the titles, naming the three groups of columns.
QString ValuesHeading();

class ValuesListBox : public QListWidget {
    Q_OBJECT

  public:
    ValuesListBox(int index, QWidget* parent = nullptr);

    int index() const { return index_; }

    // The top row shown, as the scroll bar counts it (one step a row).
    int topRow() const;
    void setTopRow(int row);
    // Selects row `row`, or nothing for -1.
    void selectRow(int row);

  signals:
    void keyReleased(int index);
    void leftPressed(int index);
    // `row` is the row under the pointer, -1 below the last one.
    void listDoubleClicked(int index, int row);

  protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    int index_;
};

}  // namespace tavrix

#pragma once

// Saving a graph as a picture: a PNG image or a PDF document, at the size the graph has on the
// screen or at one the user chooses. Reached from each graph's context menu and from the File
// menu; the file's name comes through the prompts, failures are shown there.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QSize>
#include <QSpinBox>
#include <array>
#include <functional>

#include "engine/model.h"
#include "interfaces/prompts.h"

class QMenu;
class QAction;
class QDate;

namespace tavrix {

namespace kit {
class Graph;
}
class Frm_grafici;

enum class PictureFormat { Png, Pdf };

// The title line of a graph's picture: which graph, the athlete, exercise and load of the test,
// and the day, e.g. "Repetition graph: Anna, Squat, 72.5 kg, 2026-12-14".
QString GraphPictureTitle(int graph, const TestParameters& test, const QDate& date);

// Draws `graph` into `path` at `size` pixels (PDF: points) under `title`, its text scaled with
// the size. False, with the reason, when the file cannot be written.
bool SaveGraphPicture(kit::Graph& graph, const QString& path, PictureFormat format, QSize size,
                      const QString& title, QString* error = nullptr);

struct GraphPictureChoice {
    int graph = 0;  // 0 the time graph, 1 the repetition graph
    PictureFormat format = PictureFormat::Png;
    QSize size;
};

// Which graph, which format and which size.
class GraphExportDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kLargest = 10000;

    // `shownSizes` are the graphs' sizes on the screen; `graph` is preselected, and fixed when
    // `fixedGraph`.
    GraphExportDialog(std::array<QSize, 2> shownSizes, int graph, bool fixedGraph,
                      QWidget* parent = nullptr);

    GraphPictureChoice Choice() const;

    QComboBox* graphList() const { return graph_; }
    QComboBox* formatList() const { return format_; }
    QRadioButton* shownSize() const { return shown_; }
    QRadioButton* chosenSize() const { return chosen_; }
    QSpinBox* widthBox() const { return width_; }
    QSpinBox* heightBox() const { return height_; }

  private:
    void ShowShownSize();

    std::array<QSize, 2> shownSizes_;
    QComboBox* graph_;
    QComboBox* format_;
    QRadioButton* shown_;
    QRadioButton* chosen_;
    QSpinBox* width_;
    QSpinBox* height_;
};

class GraphExporter : public QObject {
    Q_OBJECT

  public:
    // `folder` gives the folder the file dialog opens in. Gives both graphs a context menu with
    // "Export graph...".
    GraphExporter(Frm_grafici& graphs, Prompts& prompts, std::function<QString()> folder,
                  QWidget* dialogParent);

    // The menu item "Export graph..." asks for the graph shown alone (with both, the time
    // graph).
    void UseMenuItem(QAction& item);

    // Opens the dialog with `graph` chosen; `fixedGraph` when it came from that graph's menu.
    // On OK the file's name is asked and the picture saved.
    void Ask(int graph, bool fixedGraph);
    GraphExportDialog* dialog() const { return dialog_.data(); }

  private:
    void Save(const GraphPictureChoice& choice);

    Frm_grafici& graphs_;
    Prompts& prompts_;
    std::function<QString()> folder_;
    QWidget* dialogParent_;
    QPointer<GraphExportDialog> dialog_;
};

}  // namespace tavrix

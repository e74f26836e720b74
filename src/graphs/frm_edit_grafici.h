#pragma once

// The graph properties dialog: pick a graph and one of its axes, set the axis' range (which also
// saves the graph's file), choose how the mouse acts on the graph, or reload both graph files.
// It stays in front of the other windows without blocking them.

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;

namespace tavrix {

namespace kit {
class NumericBox;
}

class Frm_grafici;

// The interaction mode of each position of the mode slider; position 2 has no label and acts
// like Cursor Measurements.
int GraphModeNumber(int position);

class frm_edit_grafici : public QDialog {
    Q_OBJECT

  public:
    explicit frm_edit_grafici(Frm_grafici& graphs, QWidget* parent = nullptr);

    void SelectGraph(int quale);
    int SelectedGraph() const { return selectedGraph_; }

    QSlider* sldTicks() const { return sldTicks_; }
    QSlider* sldSelectAxis() const { return sldSelectAxis_; }
    QLabel* Lbl_asse() const { return Lbl_asse_; }
    kit::NumericBox* AxisMin() const { return AxisMin_; }
    kit::NumericBox* AxisMax() const { return AxisMax_; }
    QPushButton* UpdateAxis() const { return UpdateAxis_; }
    QPushButton* Cmd_Undo() const { return Cmd_Undo_; }
    QSlider* GraphMode() const { return GraphMode_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    // The controls, reached through the accessors above.
    QSlider* sldTicks_;
    QSlider* sldSelectAxis_;
    QLabel* Lbl_asse_;
    kit::NumericBox* AxisMin_;
    kit::NumericBox* AxisMax_;
    QPushButton* UpdateAxis_;
    QPushButton* Cmd_Undo_;
    QSlider* GraphMode_;

    void ShowAxis(int axis);
    void SelectAxis(int value);
    void SetTickCount(int value);
    void SetInteractionModeFromSlider(int value);
    void ApplyAxis();
    void UndoAxisChanges();

    Frm_grafici& graphs_;
    int selectedGraph_ = 0;
};

}  // namespace tavrix

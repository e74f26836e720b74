/*
 * Builds a non-modal tool window over Frm_grafici whose three sliders pick the graph, the axis and
 * the mouse mode, and whose buttons apply or reload axis ranges. Moving the graph slider goes
 * through SelectGraph, which repositions the other two sliders and reloads the range boxes under
 * signal blockers, so showing a graph's state never writes it back. selectedGraph_ is the state
 * every handler reads. Update hands the boxes' figures for the selected axis to Frm_grafici, and
 * Cancel reloads the graph files and shows the axis again.
 */
#include "graphs/frm_edit_grafici.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <iterator>

#include "graphs/frm_grafici.h"
#include "graphs/kit/numeric_box.h"

namespace tavrix {

namespace {

// Mode number for each mode-slider position; PositionOfMode is its inverse and sends any mode
// other than 6, 3 and 9 to position 3, so mode 2 shows at the labelled Cursor Measurements
// position.
constexpr int kModes[] = {6, 3, 2, 2, 9};

// A horizontal slider with a name under each of its whole positions.
QWidget* LabelledSlider(QSlider* slider, const QStringList& names, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    slider->setOrientation(Qt::Horizontal);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setPageStep(1);
    column->addWidget(slider);
    auto* row = new QHBoxLayout;
    // Each label gets stretch 1, so the labels share the width evenly, and the two end labels are
    // aligned to the edges, near the slider's end positions.
    for (int i = 0; i < names.size(); ++i) {
        auto* label = new QLabel(names[i], box);
        const Qt::Alignment where = i == 0                  ? Qt::AlignLeft
                                    : i == names.size() - 1 ? Qt::AlignRight
                                                            : Qt::AlignHCenter;
        label->setAlignment(where);
        row->addWidget(label, 1);
    }
    column->addLayout(row);
    return box;
}

int PositionOfMode(int mode) {
    switch (mode) {
        case 6:
            return 0;
        case 3:
            return 1;
        case 9:
            return 4;
        default:
            return 3;
    }
}

}  // namespace

// A position out of range gives 0, which SetInteractionModeFromSlider treats as no mode: position
// 4 gives 9, position 5 gives 0.
int GraphModeNumber(int position) {
    if (position < 0 || position >= static_cast<int>(std::size(kModes)))
        return 0;
    return kModes[position];
}

frm_edit_grafici::frm_edit_grafici(Frm_grafici& graphs, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), graphs_(graphs) {
    setObjectName(QStringLiteral("frm_edit_grafici"));
    setModal(false);
    setWindowTitle(QStringLiteral("Graph Property settings"));

    auto* editAxis = new QGroupBox(QStringLiteral("Edit Axis"), this);
    sldTicks_ = new QSlider(editAxis);
    sldTicks_->setObjectName(QStringLiteral("sldTicks"));
    // Positions 0 and 1 are graph indexes, passed to SelectGraph through SetTickCount and matching
    // the Time and Repetitions labels.
    sldTicks_->setRange(0, 1);
    sldSelectAxis_ = new QSlider(editAxis);
    sldSelectAxis_->setObjectName(QStringLiteral("sldSelectAxis"));
    // Axis numbers start at 1; SelectGraph resets the maximum to the chosen graph's axis count.
    sldSelectAxis_->setRange(1, 4);
    Lbl_asse_ = new QLabel(editAxis);
    Lbl_asse_->setObjectName(QStringLiteral("Lbl_asse"));
    QFont bold = Lbl_asse_->font();
    bold.setBold(true);
    Lbl_asse_->setFont(bold);
    AxisMin_ = new kit::NumericBox(editAxis);
    AxisMin_->setObjectName(QStringLiteral("AxisMin"));
    AxisMax_ = new kit::NumericBox(editAxis);
    AxisMax_->setObjectName(QStringLiteral("AxisMax"));
    for (kit::NumericBox* box : {AxisMin_, AxisMax_})
        box->setDecimals(2);
    UpdateAxis_ = new QPushButton(QStringLiteral("Update"), editAxis);
    UpdateAxis_->setObjectName(QStringLiteral("UpdateAxis"));
    Cmd_Undo_ = new QPushButton(QStringLiteral("Cancel"), editAxis);
    Cmd_Undo_->setObjectName(QStringLiteral("Cmd_Undo"));

    auto* axisGrid = new QGridLayout(editAxis);
    axisGrid->addWidget(new QLabel(QStringLiteral("Graph"), editAxis), 0, 0);
    axisGrid->addWidget(
        LabelledSlider(sldTicks_, {QStringLiteral("Time"), QStringLiteral("Repetitions")},
                       editAxis),
        0, 1, 1, 3);
    axisGrid->addWidget(new QLabel(QStringLiteral("Axis"), editAxis), 1, 0);
    axisGrid->addWidget(sldSelectAxis_, 1, 1, 1, 3);
    sldSelectAxis_->setOrientation(Qt::Horizontal);
    sldSelectAxis_->setTickPosition(QSlider::TicksBelow);
    sldSelectAxis_->setPageStep(1);
    axisGrid->addWidget(Lbl_asse_, 2, 0, 1, 4);
    axisGrid->addWidget(new QLabel(QStringLiteral("Min"), editAxis), 3, 0);
    axisGrid->addWidget(AxisMin_, 3, 1);
    axisGrid->addWidget(new QLabel(QStringLiteral("Max"), editAxis), 3, 2);
    axisGrid->addWidget(AxisMax_, 3, 3);
    axisGrid->addWidget(UpdateAxis_, 4, 1);
    axisGrid->addWidget(Cmd_Undo_, 4, 3);

    auto* operations = new QGroupBox(QStringLiteral("Graph Operations"), this);
    GraphMode_ = new QSlider(operations);
    GraphMode_->setObjectName(QStringLiteral("GraphMode"));
    GraphMode_->setRange(0, 4);
    auto* modeColumn = new QVBoxLayout(operations);
    modeColumn->addWidget(
        LabelledSlider(GraphMode_,
                       {QStringLiteral("Zoom"), QStringLiteral("Pan"), QString(),
                        QStringLiteral("Cursor\nMeasurements"), QStringLiteral("Measure\nMove")},
                       operations));

    auto* page = new QVBoxLayout(this);
    page->addWidget(editAxis);
    page->addWidget(operations);

    // Each slider change acts at once; only the axis range waits for Update.
    connect(sldSelectAxis_, &QSlider::valueChanged, this, &frm_edit_grafici::SelectAxis);
    connect(sldTicks_, &QSlider::valueChanged, this, &frm_edit_grafici::SetTickCount);
    connect(GraphMode_, &QSlider::valueChanged, this,
            &frm_edit_grafici::SetInteractionModeFromSlider);
    connect(UpdateAxis_, &QPushButton::clicked, this, &frm_edit_grafici::ApplyAxis);
    connect(Cmd_Undo_, &QPushButton::clicked, this, &frm_edit_grafici::UndoAxisChanges);

    // Loaded: axis 1 of the graph selected so far, the time graph.
    {
        // Blocked so that showing graph 0's mode does not call SetInteractionModeFromSlider and
        // set the same mode again.
        const QSignalBlocker quiet(GraphMode_);
        GraphMode_->setValue(PositionOfMode(graphs_.Grafico()[0]->interactionMode()));
    }
    ShowAxis(1);
}

void frm_edit_grafici::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Stay over the window the user turned to.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        raise();
}

void frm_edit_grafici::ShowAxis(int axis) {
    const kit::Graph& g = *graphs_.Grafico()[static_cast<std::size_t>(selectedGraph_)];
    // Axes run from 1 to axisCount; any other number leaves the label and the boxes as they were.
    if (axis < 1 || axis > g.axisCount())
        return;
    Lbl_asse_->setText(g.axisCaption(axis));
    AxisMin_->setValue(g.axisMinimum(axis));
    AxisMax_->setValue(g.axisMaximum(axis));
}

void frm_edit_grafici::SelectGraph(int quale) {
    // quale must be a graph index below kGraphCount; anything else leaves the selection unchanged.
    if (quale < 0 || quale >= kGraphCount)
        return;
    selectedGraph_ = quale;
    const kit::Graph& g = *graphs_.Grafico()[static_cast<std::size_t>(quale)];
    {
        const QSignalBlocker quiet(sldTicks_);
        // Keeps the graph slider in step when SelectGraph is called from outside; the blocker
        // stops it from calling SelectGraph again.
        sldTicks_->setValue(quale);
    }
    {
        const QSignalBlocker quiet(sldSelectAxis_);
        // The blocker keeps ShowAxis from running for the axis slider, leaving the single
        // ShowAxis(1) below to load the boxes.
        sldSelectAxis_->setMaximum(g.axisCount());
        sldSelectAxis_->setValue(1);
    }
    {
        const QSignalBlocker quiet(GraphMode_);
        GraphMode_->setValue(PositionOfMode(g.interactionMode()));
    }
    // The range boxes follow the newly selected graph, so Update never applies the other
    // graph's figures.
    ShowAxis(1);
}

void frm_edit_grafici::SelectAxis(int value) {
    ShowAxis(value);
}

void frm_edit_grafici::SetTickCount(int value) {
    SelectGraph(value);
}

void frm_edit_grafici::SetInteractionModeFromSlider(int value) {
    // A zero from GraphModeNumber leaves the graph's mode untouched; the slider's 0 to 4 range
    // never produces one.
    if (const int mode = GraphModeNumber(value))
        graphs_.Grafico()[static_cast<std::size_t>(selectedGraph_)]->setInteractionMode(mode);
}

void frm_edit_grafici::ApplyAxis() {
    // Min and max go as they stand in the boxes; Frm_grafici both applies them and saves the
    // graph's file.
    graphs_.ApplyAxisRange(selectedGraph_, sldSelectAxis_->value(), AxisMin_->value(),
                           AxisMax_->value());
}

void frm_edit_grafici::UndoAxisChanges() {
    // Reloading both graph files discards ranges applied since they were last written; the boxes
    // are then refilled from the reloaded axis, so they show what is in force.
    graphs_.LoadGraphFiles();
    ShowAxis(sldSelectAxis_->value());
}

}  // namespace tavrix

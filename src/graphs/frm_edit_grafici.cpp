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
    sldTicks = new QSlider(editAxis);
    sldTicks->setObjectName(QStringLiteral("sldTicks"));
    sldTicks->setRange(0, 1);
    sldSelectAxis = new QSlider(editAxis);
    sldSelectAxis->setObjectName(QStringLiteral("sldSelectAxis"));
    sldSelectAxis->setRange(1, 4);
    Lbl_asse = new QLabel(editAxis);
    Lbl_asse->setObjectName(QStringLiteral("Lbl_asse"));
    QFont bold = Lbl_asse->font();
    bold.setBold(true);
    Lbl_asse->setFont(bold);
    AxisMin = new kit::NumericBox(editAxis);
    AxisMin->setObjectName(QStringLiteral("AxisMin"));
    AxisMax = new kit::NumericBox(editAxis);
    AxisMax->setObjectName(QStringLiteral("AxisMax"));
    for (kit::NumericBox* box : {AxisMin, AxisMax})
        box->setDecimals(2);
    UpdateAxis = new QPushButton(QStringLiteral("Update"), editAxis);
    UpdateAxis->setObjectName(QStringLiteral("UpdateAxis"));
    Cmd_Undo = new QPushButton(QStringLiteral("Cancel"), editAxis);
    Cmd_Undo->setObjectName(QStringLiteral("Cmd_Undo"));

    auto* axisGrid = new QGridLayout(editAxis);
    axisGrid->addWidget(new QLabel(QStringLiteral("Graph"), editAxis), 0, 0);
    axisGrid->addWidget(
        LabelledSlider(sldTicks, {QStringLiteral("Time"), QStringLiteral("Repetitions")}, editAxis),
        0, 1, 1, 3);
    axisGrid->addWidget(new QLabel(QStringLiteral("Axis"), editAxis), 1, 0);
    axisGrid->addWidget(sldSelectAxis, 1, 1, 1, 3);
    sldSelectAxis->setOrientation(Qt::Horizontal);
    sldSelectAxis->setTickPosition(QSlider::TicksBelow);
    sldSelectAxis->setPageStep(1);
    axisGrid->addWidget(Lbl_asse, 2, 0, 1, 4);
    axisGrid->addWidget(new QLabel(QStringLiteral("Min"), editAxis), 3, 0);
    axisGrid->addWidget(AxisMin, 3, 1);
    axisGrid->addWidget(new QLabel(QStringLiteral("Max"), editAxis), 3, 2);
    axisGrid->addWidget(AxisMax, 3, 3);
    axisGrid->addWidget(UpdateAxis, 4, 1);
    axisGrid->addWidget(Cmd_Undo, 4, 3);

    auto* operations = new QGroupBox(QStringLiteral("Graph Operations"), this);
    GraphMode = new QSlider(operations);
    GraphMode->setObjectName(QStringLiteral("GraphMode"));
    GraphMode->setRange(0, 4);
    auto* modeColumn = new QVBoxLayout(operations);
    modeColumn->addWidget(
        LabelledSlider(GraphMode,
                       {QStringLiteral("Zoom"), QStringLiteral("Pan"), QString(),
                        QStringLiteral("Cursor\nMeasurements"), QStringLiteral("Measure\nMove")},
                       operations));

    auto* page = new QVBoxLayout(this);
    page->addWidget(editAxis);
    page->addWidget(operations);

    connect(sldSelectAxis, &QSlider::valueChanged, this, &frm_edit_grafici::SelectAxis);
    connect(sldTicks, &QSlider::valueChanged, this, &frm_edit_grafici::SetTickCount);
    connect(GraphMode, &QSlider::valueChanged, this,
            &frm_edit_grafici::SetInteractionModeFromSlider);
    connect(UpdateAxis, &QPushButton::clicked, this, &frm_edit_grafici::ApplyAxis);
    connect(Cmd_Undo, &QPushButton::clicked, this, &frm_edit_grafici::UndoAxisChanges);

    // Loaded: axis 1 of the graph selected so far, the time graph.
    {
        const QSignalBlocker quiet(GraphMode);
        GraphMode->setValue(PositionOfMode(graphs_.Grafico[0]->interactionMode()));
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
    const kit::Graph& g = *graphs_.Grafico[static_cast<std::size_t>(selectedGraph_)];
    if (axis < 1 || axis > g.axisCount())
        return;
    Lbl_asse->setText(g.axisCaption(axis));
    AxisMin->setValue(g.axisMinimum(axis));
    AxisMax->setValue(g.axisMaximum(axis));
}

void frm_edit_grafici::SelectGraph(int quale) {
    if (quale < 0 || quale >= kGraphCount)
        return;
    selectedGraph_ = quale;
    const kit::Graph& g = *graphs_.Grafico[static_cast<std::size_t>(quale)];
    {
        const QSignalBlocker quiet(sldTicks);
        sldTicks->setValue(quale);
    }
    {
        const QSignalBlocker quiet(sldSelectAxis);
        sldSelectAxis->setMaximum(g.axisCount());
        sldSelectAxis->setValue(1);
    }
    {
        const QSignalBlocker quiet(GraphMode);
        GraphMode->setValue(PositionOfMode(g.interactionMode()));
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
    if (const int mode = GraphModeNumber(value))
        graphs_.Grafico[static_cast<std::size_t>(selectedGraph_)]->setInteractionMode(mode);
}

void frm_edit_grafici::ApplyAxis() {
    graphs_.ApplyAxisRange(selectedGraph_, sldSelectAxis->value(), AxisMin->value(),
                           AxisMax->value());
}

void frm_edit_grafici::UndoAxisChanges() {
    graphs_.LoadGraphFiles();
    ShowAxis(sldSelectAxis->value());
}

}  // namespace tavrix
